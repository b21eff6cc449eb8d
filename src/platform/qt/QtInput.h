#pragma once
// Synthetic input through the XTest extension: keys by Windows virtual-key
// code mapped to X keysyms, buttons and pointer moves as if the user made them.
#include "platform/Input.h"

namespace vz::qt {

class QtInput : public ISyntheticInput {
public:
    void KeyDown(int32_t virtualKey, int32_t scanCode) override;
    void KeyUp(int32_t virtualKey, int32_t scanCode) override;
    int32_t ScanCodeFor(int32_t virtualKey) override;
    std::optional<KeyStroke> KeyForCharacter(uint8_t c) override;
    void MouseButtonEvent(MouseButton button, bool down) override;
    void SetCursorPos(Point p) override;

private:
    void Key(int32_t virtualKey, bool down);
};

}  // namespace vz::qt
