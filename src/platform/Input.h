#pragma once
// Synthetic input sent to whatever has the focus or lies under the pointer,
// as if the user typed or clicked.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Geometry.h"
#include "platform/Window.h"

namespace vz {

// How the keyboard produces a character: its virtual key and the modifiers
// (bit 0 Shift, bit 1 Ctrl, bit 2 Alt) that must be held.
struct KeyStroke {
    int32_t virtualKey = 0;
    uint8_t shiftState = 0;
};

class ISyntheticInput {
public:
    virtual ~ISyntheticInput() = default;
    // Key events by Windows virtual-key code, with the scan code the keyboard
    // gives that key.
    virtual void KeyDown(int32_t virtualKey, int32_t scanCode) = 0;
    virtual void KeyUp(int32_t virtualKey, int32_t scanCode) = 0;
    virtual int32_t ScanCodeFor(int32_t virtualKey) = 0;
    // The key (and modifiers) that types the 8-bit character c; none when the
    // keyboard has no such key.
    virtual std::optional<KeyStroke> KeyForCharacter(uint8_t c) = 0;
    // A button press or release at the pointer's current position.
    virtual void MouseButtonEvent(MouseButton button, bool down) = 0;
    virtual void SetCursorPos(Point p) = 0;

    // Told what a script asked for as a whole before it is sent as single
    // events, so a desktop that records what the player does can show it as
    // one step: a key text, or count clicks (double ones when doubled).
    virtual void NoteKeys(const std::string& codes) { (void)codes; }
    virtual void NoteClicks(MouseButton button, int32_t count, bool doubled) {
        (void)button, (void)count, (void)doubled;
    }
};

}  // namespace vz
