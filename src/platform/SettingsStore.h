#pragma once
// The per-user settings store: a tree of keys, each holding named values that
// are texts or 32-bit integers. A key is addressed by its path from the user's
// root, components separated by backslashes ("SOFTWARE\Screen Zuna Design\Forms").
// Key components and value names compare without regard to ASCII letter case;
// empty components (doubled, leading or trailing backslashes) are ignored.
// Texts are 8-bit bytes, stored and returned unchanged.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace vz {

// The store could not be read or written (a backend failure, not a missing
// key or value: those are ordinary answers).
class ESettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using SettingValue = std::variant<std::string, int32_t>;

class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;

    // True when the key exists. Never creates it.
    virtual bool KeyExists(const std::string& keyPath) = 0;
    // The value, or nothing when the key or the value does not exist. Never
    // creates the key.
    virtual std::optional<SettingValue> ReadValue(const std::string& keyPath,
                                                  const std::string& name) = 0;
    // Writes the value, creating the key and every key above it when missing.
    // A value of the other type under the same name is replaced.
    virtual void WriteValue(const std::string& keyPath, const std::string& name,
                            const SettingValue& value) = 0;
    // Deletes the value without creating the key. Returns false when the key
    // does not exist; deleting a value that is not there changes nothing.
    virtual bool DeleteValue(const std::string& keyPath, const std::string& name) = 0;
};

}  // namespace vz
