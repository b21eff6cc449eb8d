#pragma once
// The settings store of the simulated desktop: kept in memory, or backed by a
// JSON file that is read when the store is made and rewritten after every
// change. The file maps each key path to an object of its values:
//
//     {"SOFTWARE\\Screen Zuna Design": {"Left": 10, "DeleteList": ";%;/tmp/0_7.XML"},
//      "SOFTWARE\\Screen Zuna Design\\Forms": {}}
//
// Integers are JSON numbers, texts JSON strings whose code points U+0000-U+00FF
// are the text's bytes.
#include <map>
#include <string>

#include "platform/SettingsStore.h"

namespace vz::sim {

class SimSettingsStore : public ISettingsStore {
public:
    // In memory only.
    SimSettingsStore() = default;
    // Backed by the file at path; a missing file starts empty. Throws
    // ESettingsError when the file exists but cannot be read or parsed.
    explicit SimSettingsStore(std::string path);

    bool KeyExists(const std::string& keyPath) override;
    std::optional<SettingValue> ReadValue(const std::string& keyPath,
                                          const std::string& name) override;
    void WriteValue(const std::string& keyPath, const std::string& name,
                    const SettingValue& value) override;
    bool DeleteValue(const std::string& keyPath, const std::string& name) override;

    // The whole store in the file's format.
    std::string ToJson() const;
    const std::string& Path() const { return path_; }

private:
    struct Value {
        std::string name;  // as first written
        SettingValue value;
    };
    struct Key {
        std::string path;                     // as first created
        std::map<std::string, Value> values;  // by upper-cased name
    };

    Key* Find(const std::string& keyPath);
    Key& Create(const std::string& keyPath);
    void Load();
    void Save() const;

    std::string path_;
    std::map<std::string, Key> keys_;  // by upper-cased normalised path
};

}  // namespace vz::sim
