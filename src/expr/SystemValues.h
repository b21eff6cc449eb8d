#pragma once
// The live values of the system variables, read from a system state and, for
// the machine's values, from the platform the state points at.
#include <cstdint>

#include "expr/uZunaVariable.h"
#include "platform/Geometry.h"
#include "platform/Window.h"

namespace vz {

class IDesktop;
struct Platform;
struct SystemState;

// The window scripts see as active, and its rectangle (all 0 when none).
struct ActiveWindow {
    WindowId id = 0;
    Rect rect;
};

// The foreground window, or the next visible window below it when it is one
// of the player's own; none when minimised. A maximised window (top at or
// above 0) gives the strip between the work area's bottom and the screen's.
ActiveWindow FindActiveWindow(const SystemState& state, IDesktop& desktop);

// The live value of a system type; empty for an unknown type.
ZunaValue LiveSystemValue(const SystemState& state, int32_t systemType);

// Minimizes (true) or restores (false) the application of the state's
// platform.
void SetApplicationMinimized(const SystemState& state, bool minimized);

// At program start: the state's live values come from this platform from now
// on, and the proxy values are read from it.
void StartSystemState(SystemState& state, const Platform& platform);

}  // namespace vz
