#pragma once
// Input as the X server sends it, seen before the toolkit hands it to a
// window: while a modal box is open the toolkit drops input meant for every
// other window of the program, and a screen saver must still end on it.
#include <cstdint>
#include <functional>

namespace vz::qt {

enum class RawInput : uint8_t { Key, PointerMove, MiddleButton };

// Calls `seen` for every key press, pointer movement and middle-button press
// that reaches the program (core and XInput 2 events alike); null stops it.
void WatchRawInput(std::function<void(RawInput)> seen);

}  // namespace vz::qt
