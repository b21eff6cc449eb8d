#include "script/SendKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vz {

namespace {

void Tap(ISyntheticInput& input, int32_t vk) {
    int32_t scan = input.ScanCodeFor(vk);
    input.KeyDown(vk, scan);
    input.KeyUp(vk, scan);
}

int32_t ModifierKey(uint8_t c) {
    if (c <= 251) return kVkShift;
    if (c <= 253) return kVkControl;
    return kVkMenu;
}

}  // namespace

void SendKeys(ISyntheticInput& input, const std::string& codes) {
    input.NoteKeys(codes);
    bool held = false;  // the text itself holds a modifier down
    for (char ch : codes) {
        uint8_t c = uint8_t(ch);
        if (c >= kFirstModifierCode) {
            int32_t vk = ModifierKey(c);
            int32_t scan = input.ScanCodeFor(vk);
            bool press = (c % 2) == 0;
            if (press)
                input.KeyDown(vk, scan);
            else
                input.KeyUp(vk, scan);
            held = press;
        } else if (c >= kFirstNavigationKeyCode) {
            Tap(input, kNavigationKeys[c - kFirstNavigationKeyCode]);
        } else if (c >= kFirstFunctionKeyCode) {
            Tap(input, int32_t(c) - kFunctionKeyOffset);
        } else if (c >= kFirstCharacterCode) {
            std::optional<KeyStroke> key = input.KeyForCharacter(c);
            if (!key) continue;  // the keyboard cannot type it
            bool shift = key->shiftState != 0 && !held;
            if (shift) input.KeyDown(kVkShift, kShiftScanCode);
            Tap(input, key->virtualKey);
            if (shift) input.KeyUp(kVkShift, kShiftScanCode);
        } else {
            Tap(input, c);
        }
    }
}

bool SendKeysToWindow(IDesktop& desktop, ISyntheticInput& input, IEventLoop& loop,
                      const std::string& title, const std::string& codes) {
    WindowId id = desktop.FindByTitle(title);
    if (id == 0) return false;
    std::optional<DesktopWindow> w = desktop.Window(id);
    // Restoring gives the window the keyboard on some desktops only: it is
    // asked for in every case.
    if (w && w->minimized) desktop.RestoreWindow(id);
    desktop.ActivateWindow(id);
    // A window manager hands the keyboard over a moment after the request;
    // keys sent before that would go to the window that had it.
    for (uint32_t waited = 0; desktop.Foreground() != id && waited < kActivationWaitMs;
         waited += kActivationPollMs)
        loop.Sleep(kActivationPollMs);
    SendKeys(input, codes);
    return true;
}

void ClickButton(ISyntheticInput& input, MouseButton button, int32_t count) {
    if (count < 1) return;
    input.NoteClicks(button, count, false);
    for (int32_t i = 0; i < count; ++i) {
        input.MouseButtonEvent(button, true);
        input.MouseButtonEvent(button, false);
    }
}

void DoubleClick(ISyntheticInput& input, IEventLoop& loop, int32_t count) {
    if (count < 1) return;
    input.NoteClicks(MouseButton::Left, count, true);
    for (int32_t i = 0; i < count; ++i) {
        input.MouseButtonEvent(MouseButton::Left, true);
        input.MouseButtonEvent(MouseButton::Left, false);
        loop.Sleep(kDoubleClickPauseMs);
        input.MouseButtonEvent(MouseButton::Left, true);
        input.MouseButtonEvent(MouseButton::Left, false);
    }
}

int32_t RoundHalfEven(double v) {
    double lower = std::floor(v);
    double diff = v - lower;
    double r = lower;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) r = lower + 1.0;
    constexpr double kMin = double(std::numeric_limits<int32_t>::min());
    constexpr double kMax = double(std::numeric_limits<int32_t>::max());
    return int32_t(std::clamp(r, kMin, kMax));
}

void GlidePointer(IDesktop& desktop, ISyntheticInput& input, IEventLoop& loop, Point target,
                  int32_t pauseMs) {
    uint32_t pause = uint32_t(std::clamp(pauseMs, 0, kMaxGlidePauseMs));
    for (int32_t n = kGlideSteps; n >= 1; --n) {
        // Read again each step: the user may move the mouse meanwhile, and
        // the last step lands on the target whatever happened before.
        Point at = desktop.CursorPos();
        double dx = (double(target.x) - at.x) / n;
        double dy = (double(target.y) - at.y) / n;
        if (RoundHalfEven(dx) == 0 && RoundHalfEven(dy) == 0) continue;
        input.SetCursorPos({RoundHalfEven(at.x + dx), RoundHalfEven(at.y + dy)});
        if (pause > 0) loop.Sleep(pause);
    }
}

}  // namespace vz
