#include "platform/sim/SimInput.h"

#include <cstring>

#include "platform/sim/SimDesktop.h"

namespace vz::sim {

namespace {

const char* ButtonName(MouseButton b) {
    switch (b) {
        case MouseButton::Left:
            return "left";
        case MouseButton::Right:
            return "right";
        case MouseButton::Middle:
            return "middle";
        default:
            return "none";
    }
}

// US layout: the unshifted and shifted characters of each key, with its
// virtual-key code.
struct KeyChars {
    char plain, shifted;
    int32_t vk;
};
const KeyChars kPunctuation[] = {
    {'`', '~', 0xC0}, {'-', '_', 0xBD},  {'=', '+', 0xBB}, {'[', '{', 0xDB},
    {']', '}', 0xDD}, {'\\', '|', 0xDC}, {';', ':', 0xBA}, {'\'', '"', 0xDE},
    {',', '<', 0xBC}, {'.', '>', 0xBE},  {'/', '?', 0xBF},
};
const char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

void SimInput::KeyDown(int32_t virtualKey, int32_t scanCode) {
    history_.push_back({Event::KeyDown, virtualKey, scanCode});
    if (trace_)
        trace_->Emit("input", {{"kind", "key_down"}, {"vk", virtualKey}, {"scan", scanCode}});
    desktop_.KeyDown(virtualKey);
}

void SimInput::KeyUp(int32_t virtualKey, int32_t scanCode) {
    history_.push_back({Event::KeyUp, virtualKey, scanCode});
    if (trace_) trace_->Emit("input", {{"kind", "key_up"}, {"vk", virtualKey}, {"scan", scanCode}});
    desktop_.KeyUp(virtualKey);
}

int32_t SimInput::ScanCodeFor(int32_t vk) {
    static const char kRows[][11] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int32_t kRowStart[] = {0x02, 0x10, 0x1E, 0x2C};
    for (int r = 0; r < 4 && vk > 0 && vk < 0x80; ++r)
        if (const char* at = std::strchr(kRows[r], vk); at)
            return kRowStart[r] + int32_t(at - kRows[r]);
    if (vk >= 0x70 && vk <= 0x79) return 0x3B + (vk - 0x70);  // F1-F10
    if (vk == 0x7A) return 0x57;                              // F11
    if (vk == 0x7B) return 0x58;                              // F12
    switch (vk) {
        case 0x08:
            return 0x0E;  // Backspace
        case 0x09:
            return 0x0F;  // Tab
        case 0x0D:
            return 0x1C;  // Enter
        case 0x10:
            return 0x2A;  // Shift
        case 0x11:
            return 0x1D;  // Ctrl
        case 0x12:
            return 0x38;  // Alt
        case 0x1B:
            return 0x01;  // Esc
        case 0x20:
            return 0x39;  // Space
        case 0x21:
            return 0x49;  // Page Up
        case 0x22:
            return 0x51;  // Page Down
        case 0x23:
            return 0x4F;  // End
        case 0x24:
            return 0x47;  // Home
        case 0x25:
            return 0x4B;  // Left
        case 0x26:
            return 0x48;  // Up
        case 0x27:
            return 0x4D;  // Right
        case 0x28:
            return 0x50;  // Down
        case 0x2D:
            return 0x52;  // Insert
        case 0x2E:
            return 0x53;  // Delete
    }
    for (const KeyChars& k : kPunctuation) {
        static const int32_t kScan[] = {0x29, 0x0C, 0x0D, 0x1A, 0x1B, 0x2B,
                                        0x27, 0x28, 0x33, 0x34, 0x35};
        if (k.vk == vk) return kScan[&k - kPunctuation];
    }
    return 0;
}

std::optional<KeyStroke> SimInput::KeyForCharacter(uint8_t c) {
    if (c >= 'a' && c <= 'z') return KeyStroke{c - 'a' + 'A', 0};
    if (c >= 'A' && c <= 'Z') return KeyStroke{c, 1};
    if (c >= '0' && c <= '9') return KeyStroke{c, 0};
    if (const char* at = std::strchr(kShiftedDigits, c); at && c != 0)
        return KeyStroke{'0' + int32_t(at - kShiftedDigits), 1};
    if (c == ' ') return KeyStroke{0x20, 0};
    for (const KeyChars& k : kPunctuation) {
        if (c == uint8_t(k.plain)) return KeyStroke{k.vk, 0};
        if (c == uint8_t(k.shifted)) return KeyStroke{k.vk, 1};
    }
    return std::nullopt;
}

void SimInput::MouseButtonEvent(MouseButton button, bool down) {
    history_.push_back({down ? Event::ButtonDown : Event::ButtonUp, int32_t(button), 0});
    if (trace_)
        trace_->Emit("input", {{"kind", down ? "button_down" : "button_up"},
                               {"button", ButtonName(button)}});
    Point at = desktop_.CursorPos();
    if (down)
        desktop_.Press(at, button);
    else
        desktop_.Release(at, button);
}

void SimInput::SetCursorPos(Point p) {
    history_.push_back({Event::Cursor, p.x, p.y});
    if (trace_) trace_->Emit("pointer", {{"x", p.x}, {"y", p.y}});
    desktop_.MoveCursor(p);
}

void SimInput::NoteKeys(const std::string& codes) {
    if (!trace_) return;
    TraceFields list = TraceFields::array();
    for (char c : codes) list.push_back(int32_t(uint8_t(c)));
    trace_->Emit("keys", {{"codes", list}});
}

void SimInput::NoteClicks(MouseButton button, int32_t count, bool doubled) {
    if (trace_)
        trace_->Emit("click",
                     {{"button", ButtonName(button)}, {"count", count}, {"double", doubled}});
}

}  // namespace vz::sim
