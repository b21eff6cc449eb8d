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
// already there), else the saver daemon's list of modes (when one is
// installed). 0 on success; -1 when none of them could be written, after
// opening the desktop's own screen-saver settings for the user.
int32_t SetDefaultScreenSaver(const Platform& platform, const std::string& path);

// --- XScreenSaver, the saver daemon of X11 desktops

// The name the daemon lists the program under.
inline constexpr const char* kSaverModeName = "Vezozadore";

// path as one word for the POSIX shell the daemon starts its modes with.
std::string ShellQuoted(const std::string& path);

// The text of a ~/.xscreensaver file with the mode `name` running command
// added to its "programs:" list and chosen as the one saver ("mode: one",
// "selected:" its place in the list). An entry that already runs command is
// chosen instead of adding another; empty text gets a file of those three
// settings. The rest of the file is kept as it is.
std::string WithXScreenSaverMode(const std::string& config, const std::string& name,
                                 const std::string& command);

}  // namespace vz
