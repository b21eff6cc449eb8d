#pragma once
// The player's own settings on the per-user store: everything lives under the
// key "SOFTWARE\" + the application key name. A setting name may carry a
// sub-key path: "Forms\Main\Left" is the value Left of the sub-key
// Forms\Main. Failures never reach the caller: they show "Error writing
// registry" or "Error reading registry" and reads yield the default.
#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace vz {

constexpr const char* kSettingsKeyName = "Screen Zuna Design";

class RegistrySettings {
public:
    // keyName: the application key name; when empty, appTitle is used.
    explicit RegistrySettings(const Platform& platform, std::string keyName = kSettingsKeyName,
                              std::string appTitle = {});

    void WriteText(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int32_t value);
    // The stored value when the key and the value exist (and hold the asked
    // type), else the default.
    std::string ReadText(const std::string& name, const std::string& defaultValue);
    int32_t ReadInteger(const std::string& name, int32_t defaultValue);
    // Deletes the value; true when its key exists. Never creates the key.
    bool DeleteValue(const std::string& name);

    // The key a setting lives in and its value name.
    std::string KeyOf(const std::string& name) const;
    static std::string ValueNameOf(const std::string& name);

private:
    void Report(const char* message) const;
    template <class T>
    T Read(const std::string& name, const T& defaultValue);

    const Platform& platform_;
    std::string root_;
};

}  // namespace vz
