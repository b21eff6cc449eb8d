#pragma once
// The character's hands on other programs: typing a key text into a window,
// clicking, and gliding the pointer, all through the synthetic input of the
// desktop.
#include <cstdint>
#include <string>

#include "platform/Desktop.h"
#include "platform/EventLoop.h"
#include "platform/Input.h"

namespace vz {

// Windows virtual-key codes the key texts use.
constexpr int32_t kVkShift = 16;
constexpr int32_t kVkControl = 17;
constexpr int32_t kVkMenu = 18;  // Alt
// The scan code of the Shift a character key needs, whatever the keyboard says.
constexpr int32_t kShiftScanCode = 42;

// Byte codes of a key text (below kFirstCharacterCode a byte is a virtual key).
constexpr uint8_t kFirstCharacterCode = 110;
constexpr uint8_t kFirstFunctionKeyCode = 228;    // F1 .. F12
constexpr uint8_t kFirstNavigationKeyCode = 240;  // Home .. Delete
constexpr uint8_t kFirstModifierCode = 250;       // Shift, Ctrl, Alt: press even, release odd
constexpr int32_t kFunctionKeyOffset = 116;       // code - offset = VK_F1 ..
constexpr int32_t kNavigationKeys[10] = {36, 35, 38, 40, 37, 39, 33, 34, 45, 46};

// Types a key text: each byte is a key, a character or a modifier code.
void SendKeys(ISyntheticInput& input, const std::string& codes);

// Send Keys: the top-level window titled exactly title is restored (when
// minimised) and brought to the top, then the text is typed once the window
// has the keyboard (or after kActivationWaitMs: the keys go wherever the
// keyboard is then). False, and nothing typed, when no window has that title.
bool SendKeysToWindow(IDesktop& desktop, ISyntheticInput& input, IEventLoop& loop,
                      const std::string& title, const std::string& codes);
constexpr uint32_t kActivationWaitMs = 1000;
constexpr uint32_t kActivationPollMs = 10;

// count presses and releases of button at the pointer; nothing when count < 1.
void ClickButton(ISyntheticInput& input, MouseButton button, int32_t count);

// count double clicks of the left button, each a click, a short pause and a
// click. The pause blocks the GUI thread, as the user's own double click would.
void DoubleClick(ISyntheticInput& input, IEventLoop& loop, int32_t count);
constexpr uint32_t kDoubleClickPauseMs = 1;

// Moves the pointer to target in up to kGlideSteps steps, each a fraction of
// the way that is left, pausing pauseMs after every step that moved. The
// pause is bounded so a script cannot freeze the player for hours.
void GlidePointer(IDesktop& desktop, ISyntheticInput& input, IEventLoop& loop, Point target,
                  int32_t pauseMs);
constexpr int32_t kGlideSteps = 200;
constexpr int32_t kMaxGlidePauseMs = 1000;

// Rounds to the nearest integer, halves to the even neighbour.
int32_t RoundHalfEven(double v);

}  // namespace vz
