#pragma once
// Registering the program as the user's screen saver ("-INSTALL").
#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace vz {

inline constexpr const char* kCannotSetScreenSaver = "Cannot set as default Screen Saver";

// Writes path where the desktop keeps the user's screen saver: the value
// "SCRNSAVE.EXE" of "Control Panel\Desktop", else the key of section "boot"
// of "system.ini" (both in the settings store, and only where the value is
// already there). 0 on success; -1 when neither store holds the value, after
// opening the desktop's own screen-saver settings for the user.
int32_t SetDefaultScreenSaver(const Platform& platform, const std::string& path);

}  // namespace vz
