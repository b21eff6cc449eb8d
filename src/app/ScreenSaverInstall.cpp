#include "app/ScreenSaverInstall.h"

namespace vz {

namespace {

constexpr const char* kValueName = "SCRNSAVE.EXE";

// Writes the value only where it already exists; store failures count as
// "not written", never as an error of their own.
bool ReplaceExisting(ISettingsStore& store, const std::string& key, const std::string& path) {
    try {
        if (!store.ReadValue(key, kValueName)) return false;
        store.WriteValue(key, kValueName, path);
        return true;
    } catch (const ESettingsError&) {
        return false;
    }
}

}  // namespace

int32_t SetDefaultScreenSaver(const Platform& platform, const std::string& path) {
    if (platform.settings) {
        if (ReplaceExisting(*platform.settings, "Control Panel\\Desktop", path)) return 0;
        if (ReplaceExisting(*platform.settings, "system.ini\\boot", path)) return 0;
    }
    // The user chooses in the desktop's settings; still a failure here.
    if (platform.shell) platform.shell->OpenScreenSaverSettings(path);
    return -1;
}

}  // namespace vz
