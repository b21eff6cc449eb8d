/*
 * Maps backslash-separated setting names onto the platform settings store under one root key.
 * Store failures become a shown error message and, for reads, the default. All methods share one
 * Platform reference and the root key; nothing else is kept between calls.
 */
#include "data/RegistrySettings.h"

#include <exception>
#include <variant>

namespace vz {

namespace {

const char kWriteError[] = "Error writing registry";
const char kReadError[] = "Error reading registry";

}  // namespace

// Example: an empty keyName with appTitle "Demo" gives the root "SOFTWARE\Demo".
RegistrySettings::RegistrySettings(const Platform& platform, std::string keyName,
                                   std::string appTitle)
    : platform_(platform), root_("SOFTWARE\\" + (keyName.empty() ? appTitle : keyName)) {}

// Splits at the last backslash: "Forms\Main\Left" gives root_ + "\Forms\Main"; a name without one
// lives directly in root_.
std::string RegistrySettings::KeyOf(const std::string& name) const {
    size_t cut = name.rfind('\\');
    return cut == std::string::npos ? root_ : root_ + "\\" + name.substr(0, cut);
}

std::string RegistrySettings::ValueNameOf(const std::string& name) {
    size_t cut = name.rfind('\\');
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Without a dialogs service the failure is dropped without a message.
void RegistrySettings::Report(const char* message) const {
    if (platform_.dialogs) platform_.dialogs->ShowMessage(message, MessageKind::Error);
}

void RegistrySettings::WriteText(const std::string& name, const std::string& value) {
    try {
        // A missing store is thrown here so it takes the same reporting path as a failing write.
        if (!platform_.settings) throw ESettingsError("no settings store");
        platform_.settings->WriteValue(KeyOf(name), ValueNameOf(name), value);
    } catch (const std::exception&) {
        Report(kWriteError);
    }
}

void RegistrySettings::WriteInteger(const std::string& name, int32_t value) {
    try {
        if (!platform_.settings) throw ESettingsError("no settings store");
        platform_.settings->WriteValue(KeyOf(name), ValueNameOf(name), value);
    } catch (const std::exception&) {
        Report(kWriteError);
    }
}

// A missing store or missing value gives the default without a message; only a store exception or
// a value of the other variant type reports "Error reading registry".
template <class T>
T RegistrySettings::Read(const std::string& name, const T& defaultValue) {
    // Without a store there is simply nothing saved yet.
    if (!platform_.settings) return defaultValue;
    try {
        std::optional<SettingValue> value =
            platform_.settings->ReadValue(KeyOf(name), ValueNameOf(name));
        if (!value) return defaultValue;
        // A value of the other type is a read failure, as it is for the
        // registry this store stands in for.
        if (const T* typed = std::get_if<T>(&*value)) return *typed;
        throw ESettingsError("setting has the wrong type");
    } catch (const std::exception&) {
        Report(kReadError);
        return defaultValue;
    }
}

std::string RegistrySettings::ReadText(const std::string& name, const std::string& defaultValue) {
    return Read<std::string>(name, defaultValue);
}

int32_t RegistrySettings::ReadInteger(const std::string& name, int32_t defaultValue) {
    return Read<int32_t>(name, defaultValue);
}

bool RegistrySettings::DeleteValue(const std::string& name) {
    // A missing store counts as a missing key; a store exception reports the read error and gives
    // false.
    if (!platform_.settings) return false;
    try {
        return platform_.settings->DeleteValue(KeyOf(name), ValueNameOf(name));
    } catch (const std::exception&) {
        Report(kReadError);
        return false;
    }
}

}  // namespace vz
