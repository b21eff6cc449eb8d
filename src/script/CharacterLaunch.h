#pragma once
// How the launcher started a character and what it wants to hear from it.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Image.h"

namespace vz {

struct CharacterLaunch {
    // Answers -1 when the window is freed on close.
    std::function<int32_t()> CharacterClosed;
    std::function<void()> StayOnTopChanged;
    // The popup menu's model changed (the tray icon shows it too).
    std::function<void()> MenuChanged;
    // Loads another package file into a new character window of this
    // process (the companion action calls it).
    std::function<void(const std::string& path)> OpenCharacter;

    bool ScreenSaverMode = false;
    // Started to configure the screen saver: after the start scripts the
    // settings are shown instead of the character, then the program ends.
    bool SaverConfigure = false;
    bool PreviewMode = false;    // the package was opened from a file
    std::string ExecutablePath;  // for Run on Startup and Uninstall
    uint8_t CompanionIndex = 0;  // companions started so far (wraps after 255)
    Image AppIcon;               // the About box shows it
};

}  // namespace vz
