#pragma once
// The state behind the system variables: values the character window, the
// frame player and the HTTP fetch write as things happen, read by every
// package's system variables. The launcher owns one for the whole program and
// hands it to each character; tools and tests make their own.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SystemInfo.h"

namespace vz {

struct Platform;
class TTemporaryFile;

struct SystemState {
    int32_t TimerCounter = 0;
    int32_t CharacterLeft = 0;
    int32_t CharacterTop = 0;
    int32_t CharacterWidth = 0;
    int32_t CharacterHeight = 0;
    int32_t MouseX = 0;
    int32_t MouseY = 0;
    uint8_t MouseButtons = 0;  // bit 0 left, bit 1 right
    int32_t LastKey = 0;       // -1 after a key is released
    int32_t AnimationIndex = 0;
    std::string AnimationName;
    int32_t FrameIndex = 0;
    int32_t DrawCount = 0;
    uint8_t Minimized = 0;
    int32_t LastError = 0;
    std::string ProxyHost;
    std::string ProxyPort;
    // The desktop's proxy as read at start; scripts may change the two
    // above, never this.
    ProxySetting DesktopProxy;
    // Window handles of the player's own windows; skipped when looking for
    // the active window. Negative entries are ignored.
    std::vector<int64_t> OwnWindows;
    // Where live values (screen, clock, cursor, windows, random numbers)
    // come from; with none, live values read 0.
    const Platform* platform = nullptr;
    // The process's temporary-file manager, made by the launcher at start
    // (purging what an earlier run left) and freed at exit. With none, what a
    // character leaves in the temporary folder is not listed for deletion and
    // embedded movies are not written.
    TTemporaryFile* TemporaryFiles = nullptr;
};

}  // namespace vz
