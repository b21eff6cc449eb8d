#include "platform/qt/QtInput.h"

#include "platform/qt/QtKeys.h"
#include "platform/qt/QtX11.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vz::qt {

namespace {
Display* Dpy() {
    return static_cast<Display*>(x11::DisplayHandle());
}
// X keycodes of the evdev keyboard are the kernel's key numbers plus 8,
// which for the main block are the PC scan codes.
constexpr int32_t kKeycodeOffset = 8;
}  // namespace

void QtInput::Key(int32_t virtualKey, bool down) {
    Display* d = Dpy();
    unsigned long keysym = KeysymFromVirtualKey(virtualKey);
    if (!d || !keysym) return;
    KeyCode code = XKeysymToKeycode(d, KeySym(keysym));
    if (!code) return;
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XFlush(d);
}

void QtInput::KeyDown(int32_t virtualKey, int32_t) {
    Key(virtualKey, true);
}

void QtInput::KeyUp(int32_t virtualKey, int32_t) {
    Key(virtualKey, false);
}

int32_t QtInput::ScanCodeFor(int32_t virtualKey) {
    Display* d = Dpy();
    unsigned long keysym = KeysymFromVirtualKey(virtualKey);
    if (!d || !keysym) return 0;
    KeyCode code = XKeysymToKeycode(d, KeySym(keysym));
    return code > kKeycodeOffset ? int32_t(code) - kKeycodeOffset : 0;
}

std::optional<KeyStroke> QtInput::KeyForCharacter(uint8_t c) {
    if (c < 0x80) {
        std::optional<CharacterKey> key = KeyForAscii(c);
        if (!key) return std::nullopt;
        return KeyStroke{key->virtualKey, uint8_t(key->shift ? 1 : 0)};
    }
    // Beyond ASCII the keyboard map decides: the key that carries the
    // character, and whether it sits on the shifted level.
    Display* d = Dpy();
    unsigned long keysym = KeysymForCharacter(c);
    if (!d || !keysym) return std::nullopt;
    KeyCode code = XKeysymToKeycode(d, KeySym(keysym));
    if (!code) return std::nullopt;
    bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != KeySym(keysym);
    if (shifted && XkbKeycodeToKeysym(d, code, 0, 1) != KeySym(keysym))
        return std::nullopt;  // only on a level Shift alone does not reach
    return KeyStroke{int32_t(kKeysymKey | int32_t(keysym)), uint8_t(shifted ? 1 : 0)};
}

void QtInput::MouseButtonEvent(MouseButton button, bool down) {
    Display* d = Dpy();
    if (!d) return;
    // X button numbers: 1 left, 2 middle, 3 right.
    unsigned int x = button == MouseButton::Left     ? 1
                     : button == MouseButton::Middle ? 2
                     : button == MouseButton::Right  ? 3
                                                     : 0;
    if (x == 0) return;
    XTestFakeButtonEvent(d, x, down ? True : False, CurrentTime);
    XFlush(d);
}

void QtInput::SetCursorPos(Point p) {
    Display* d = Dpy();
    if (!d) return;
    XTestFakeMotionEvent(d, -1, p.x, p.y, CurrentTime);
    XFlush(d);
}

}  // namespace vz::qt
