// The player's settings on the per-user store, and the simulated store itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PackageFixture.h"
#include "data/RegistrySettings.h"
#include "platform/sim/SimSettingsStore.h"

using namespace vz;
using vz::sim::SimSettingsStore;
using vz::test::SimEnvironment;
using vz::test::TempDir;

namespace {

// A store whose every operation fails, as a broken backend would.
class BrokenStore : public ISettingsStore {
public:
    // Every method throws ESettingsError, so each RegistrySettings call meets a failing store.
    bool KeyExists(const std::string&) override { throw ESettingsError("broken"); }
    std::optional<SettingValue> ReadValue(const std::string&, const std::string&) override {
        throw ESettingsError("broken");
    }
    void WriteValue(const std::string&, const std::string&, const SettingValue&) override {
        throw ESettingsError("broken");
    }
    bool DeleteValue(const std::string&, const std::string&) override {
        throw ESettingsError("broken");
    }
};

// Returns the texts of the message boxes shown so far, in order.
std::vector<std::string> Messages(const SimEnvironment& env) {
    std::vector<std::string> out;
    for (const auto& m : env.dialogs.History()) out.push_back(m.text);
    return out;
}

}  // namespace

// Each part of the name before the last backslash becomes a subkey under the program's root key,
// and the last part is the value name. The full name is never stored as one value name. The byte
// 0xE9 reads back unchanged.
TEST(RegistrySettings, NamesWithBackslashesAddressSubKeys) {
    SimEnvironment env;
    RegistrySettings settings(env.platform);
    settings.WriteInteger("Forms\\Main\\Left", 120);
    settings.WriteText("Greeting", "Hi \xe9");

    EXPECT_TRUE(env.settings.KeyExists("SOFTWARE\\Screen Zuna Design\\Forms\\Main"));
    EXPECT_EQ(env.settings.ReadValue("SOFTWARE\\Screen Zuna Design\\Forms\\Main", "Left"),
              SettingValue(int32_t{120}));
    EXPECT_EQ(env.settings.ReadValue("SOFTWARE\\Screen Zuna Design", "Greeting"),
              SettingValue(std::string("Hi \xe9")));
    EXPECT_FALSE(env.settings.ReadValue("SOFTWARE\\Screen Zuna Design", "Forms\\Main\\Left"));

    // Key and value names are matched without regard to letter case.
    EXPECT_EQ(settings.ReadInteger("forms\\MAIN\\left", 0), 120);  // letter case does not matter
    EXPECT_EQ(settings.ReadText("Greeting", "none"), "Hi \xe9");
    EXPECT_TRUE(Messages(env).empty());
}

// A missing key and a missing value both give the default without a message, even when a sibling
// value exists under the same key.
TEST(RegistrySettings, MissingValuesGiveTheDefaultWithoutAMessage) {
    SimEnvironment env;
    RegistrySettings settings(env.platform);
    EXPECT_EQ(settings.ReadInteger("Nothing\\Here", 7), 7);
    EXPECT_EQ(settings.ReadText("Nothing", "dflt"), "dflt");
    settings.WriteInteger("Key\\Other", 1);
    EXPECT_EQ(settings.ReadInteger("Key\\Missing", -3), -3);
    EXPECT_TRUE(Messages(env).empty());
}

// A value of the other type counts as a read error: the default comes back and "Error reading
// registry" is shown once per call.
TEST(RegistrySettings, AValueOfTheOtherTypeIsAReadError) {
    SimEnvironment env;
    RegistrySettings settings(env.platform);
    settings.WriteText("Count", "12");
    EXPECT_EQ(settings.ReadInteger("Count", 5), 5);
    settings.WriteInteger("Name", 3);
    EXPECT_EQ(settings.ReadText("Name", "x"), "x");
    EXPECT_EQ(Messages(env),
              (std::vector<std::string>{"Error reading registry", "Error reading registry"}));
}

// Deleting under an absent key gives false and does not create the key. Once the key exists,
// deleting gives true even when the value is already gone, and sibling values remain.
TEST(RegistrySettings, DeleteValueNeverCreatesTheKey) {
    SimEnvironment env;
    RegistrySettings settings(env.platform);
    EXPECT_FALSE(settings.DeleteValue("Sub\\Value"));
    EXPECT_FALSE(env.settings.KeyExists("SOFTWARE\\Screen Zuna Design\\Sub"));
    settings.WriteText("Sub\\Value", "v");
    settings.WriteText("Sub\\Keep", "k");
    EXPECT_TRUE(settings.DeleteValue("Sub\\Value"));
    EXPECT_TRUE(settings.DeleteValue("Sub\\Value"));  // the key is still there
    EXPECT_EQ(settings.ReadText("Sub\\Value", "gone"), "gone");
    EXPECT_EQ(settings.ReadText("Sub\\Keep", ""), "k");
    EXPECT_TRUE(Messages(env).empty());
}

// No exception leaves RegistrySettings. Writes show the writing message, while reads and
// DeleteValue show the reading message, so five calls give five messages. DeleteValue reports
// false.
TEST(RegistrySettings, StoreFailuresShowTheirMessagesAndNeverEscape) {
    SimEnvironment env;
    BrokenStore broken;
    env.platform.settings = &broken;
    RegistrySettings settings(env.platform);
    settings.WriteText("A", "x");
    settings.WriteInteger("B", 1);
    EXPECT_EQ(settings.ReadText("A", "d"), "d");
    EXPECT_EQ(settings.ReadInteger("B", 9), 9);
    EXPECT_FALSE(settings.DeleteValue("A"));
    EXPECT_EQ(Messages(env),
              (std::vector<std::string>{"Error writing registry", "Error writing registry",
                                        "Error reading registry", "Error reading registry",
                                        "Error reading registry"}));
}

// An empty second argument makes the root "SOFTWARE\Zed". The name's "Zed\" part then adds another
// subkey below it.
TEST(RegistrySettings, AnEmptyKeyNameFallsBackToTheTitle) {
    SimEnvironment env;
    RegistrySettings settings(env.platform, "", "Zed");
    settings.WriteInteger("Zed\\Score", 4);  // a saved variable: title, backslash, name
    EXPECT_EQ(env.settings.ReadValue("SOFTWARE\\Zed\\Zed", "Score"), SettingValue(int32_t{4}));
}

// A new store on the same path sees the values written earlier and the case-insensitive delete.
// KeyExists is true for "SOFTWARE", the parent of the stored keys. The file is JSON: key paths map
// to objects of values, indented by four spaces.
TEST(SimSettingsStore, FileKeepsKeysAndValuesAcrossRuns) {
    TempDir dir;
    std::string path = dir / "settings.json";
    {
        SimSettingsStore store(path);
        // INT32_MIN is written as -2147483647 - 1 because 2147483648 alone does not fit in an int.
        store.WriteValue("SOFTWARE\\A\\Forms", "Left", int32_t{-2147483647 - 1});
        store.WriteValue("SOFTWARE\\A", "Text", std::string("caf\xe9\x01"));
        store.WriteValue("SOFTWARE\\A", "Gone", int32_t{1});
        EXPECT_TRUE(store.DeleteValue("software\\a", "GONE"));
    }
    SimSettingsStore again(path);
    EXPECT_EQ(again.ReadValue("Software\\A\\Forms", "left"),
              SettingValue(int32_t{-2147483647 - 1}));
    EXPECT_EQ(again.ReadValue("SOFTWARE\\A", "Text"), SettingValue(std::string("caf\xe9\x01")));
    EXPECT_FALSE(again.ReadValue("SOFTWARE\\A", "Gone"));
    EXPECT_TRUE(again.KeyExists("SOFTWARE"));
    // Readable by a person: key paths map to objects of values.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each backslash of the key path appears doubled inside the JSON string.
    EXPECT_NE(text.find("\"SOFTWARE\\\\A\\\\Forms\": {\n    \"Left\": -2147483648"),
              std::string::npos)
        << text;
}

// The constructor rejects text that is not JSON, a top level that is not an object, and a key that
// does not map to an object. It also rejects a number that is not an integer or does not fit 32
// bits, and a character above one byte. A missing file is accepted as an empty store.
TEST(SimSettingsStore, BadFilesAreRefusedClearly) {
    TempDir dir;
    struct Case {
        const char* content;
    } cases[] = {{"not json"},
                 {"[1, 2]"},
                 {"{\"K\": 5}"},
                 {"{\"K\": {\"V\": 1.5}}"},
                 {"{\"K\": {\"V\": 4294967296}}"},
                 {"{\"K\": {\"V\": \"\\u0100\"}}"}};
    for (const auto& c : cases) {
        std::string path = dir / "bad.json";
        // The temporary ofstream is flushed and closed at the end of this statement, before the
        // store reads the file.
        std::ofstream(path) << c.content;
        EXPECT_THROW(SimSettingsStore store(path), ESettingsError) << c.content;
    }
    EXPECT_NO_THROW(SimSettingsStore(dir / "absent.json"));
}

// The save fails during WriteInteger itself, which shows the store saves on each write. The
// failure becomes one write message, not an exception.
TEST(SimSettingsStore, AFailedSaveIsAWriteError) {
    TempDir dir;
    SimEnvironment env;
    SimSettingsStore store(dir / "no-such-folder/settings.json");
    env.platform.settings = &store;
    RegistrySettings settings(env.platform);
    settings.WriteInteger("X", 1);
    EXPECT_EQ(Messages(env), std::vector<std::string>{"Error writing registry"});
}
