#pragma once
// The live values of the system variables, read from the process-wide state
// and, for the machine's values, from the platform the state points at.
#include <cstdint>

#include "expr/uZunaVariable.h"

namespace vz {

// The live value of a system type; empty for an unknown type.
ZunaValue LiveSystemValue(int32_t systemType);

// Minimizes (true) or restores (false) the application.
void SetApplicationMinimized(bool minimized);

}  // namespace vz
