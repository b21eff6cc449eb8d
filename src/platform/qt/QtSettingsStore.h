#pragma once
// The per-user settings store on QSettings: an INI file under the XDG config
// folder (~/.config/vezozadore/settings.ini). Key components and value names
// are kept lower-cased, so look-ups ignore letter case as the store promises;
// texts are stored byte for byte.
#include <memory>

#include "platform/SettingsStore.h"

class QSettings;

namespace vz::qt {

class QtSettingsStore : public ISettingsStore {
public:
    QtSettingsStore();  // the user's store
    explicit QtSettingsStore(const std::string& iniPath);
    ~QtSettingsStore() override;

    bool KeyExists(const std::string& keyPath) override;
    std::optional<SettingValue> ReadValue(const std::string& keyPath,
                                          const std::string& name) override;
    void WriteValue(const std::string& keyPath, const std::string& name,
                    const SettingValue& value) override;
    bool DeleteValue(const std::string& keyPath, const std::string& name) override;

private:
    void Commit();
    std::unique_ptr<QSettings> settings_;
};

}  // namespace vz::qt
