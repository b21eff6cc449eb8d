// "-INSTALL" writes the saver's path only where the desktop already keeps one.
#include <gtest/gtest.h>

#include "app/ScreenSaverInstall.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSettingsStore.h"

namespace vz {
namespace {

// One store layout per case: which of the two stores already holds a saver value, the expected
// return value, and the key that should receive the new path.
struct Case {
    const char* name;
    bool desktopValue;
    bool iniValue;
    int32_t result;
    const char* writtenKey;  // where the path lands; null: nowhere
};

TEST(ScreenSaverInstallTest, WritesTheFirstStoreThatHasTheValue) {
    // The desktop store comes first: when both stores hold a value, only Control Panel\Desktop
    // changes. system.ini is used only when the desktop has no value, and with neither the result
    // is -1.
    for (const Case& c : {Case{"desktop", true, true, 0, "Control Panel\\Desktop"},
                          Case{"system.ini", false, true, 0, "system.ini\\boot"},
                          Case{"neither", false, false, -1, nullptr}}) {
        // A fresh platform and store per case, so no value or opened-settings record carries over.
        sim::SimPlatform sim;
        sim::SimSettingsStore store;
        sim.SetSettings(&store);
        if (c.desktopValue) store.WriteValue("Control Panel\\Desktop", "SCRNSAVE.EXE", "old.scr");
        if (c.iniValue) store.WriteValue("system.ini\\boot", "SCRNSAVE.EXE", "old.scr");

        EXPECT_EQ(SetDefaultScreenSaver(sim.Get(), "/opt/pal/PAL.SCR"), c.result) << c.name;
        for (const char* key : {"Control Panel\\Desktop", "system.ini\\boot"}) {
            // Read with a lowercase name although the seed used uppercase; the expectations rely
            // on the store matching value names without regard to case.
            auto v = store.ReadValue(key, "scrnsave.exe");
            bool written = c.writtenKey && std::string(key) == c.writtenKey;
            if (written) {
                EXPECT_EQ(v, SettingValue(std::string("/opt/pal/PAL.SCR"))) << c.name << key;
            } else if (v) {
                EXPECT_EQ(v, SettingValue(std::string("old.scr"))) << c.name << key;
            }
        }
        // Only when nothing could be written does the desktop's own saver
        // settings open, offering the program.
        if (!c.desktopValue && !c.iniValue) {
            // Nothing was created either, not even the parent key.
            EXPECT_FALSE(store.KeyExists("Control Panel"));
            EXPECT_EQ(sim.Shell().SaverSettingsOpened(), std::vector<std::string>{"/opt/pal/PAL.SCR"});
        } else {
            EXPECT_TRUE(sim.Shell().SaverSettingsOpened().empty()) << c.name;
        }
    }
}

TEST(ScreenSaverInstallTest, TheSaverDaemonTakesTheProgramBeforeTheSettingsOpen) {
    sim::SimPlatform sim;
    sim::SimSettingsStore store;
    sim.SetSettings(&store);
    // With a saver daemon present, the path goes to the daemon as a mode and the call returns 0
    // without any stored value.
    sim.Shell().HasSaverDaemon = true;
    EXPECT_EQ(SetDefaultScreenSaver(sim.Get(), "/opt/pal/PAL.SCR"), 0);
    EXPECT_EQ(sim.Shell().SaverDaemonModes(), std::vector<std::string>{"/opt/pal/PAL.SCR"});
    EXPECT_TRUE(sim.Shell().SaverSettingsOpened().empty());
}

TEST(XScreenSaverModeTest, ShellQuotingKeepsTheWordWhole) {
    // Single quotes keep spaces inside one word. An embedded quote becomes '\'' (close, escaped
    // quote, reopen), and $ and backticks stay literal because the shell expands nothing inside
    // single quotes.
    EXPECT_EQ(ShellQuoted("/opt/My Pal/pal.scr"), "'/opt/My Pal/pal.scr'");
    EXPECT_EQ(ShellQuoted("/opt/it's $HOME/`x`"), "'/opt/it'\\''s $HOME/`x`'");
}

TEST(XScreenSaverModeTest, TheModeIsAddedToTheListAndChosen) {
    const std::string cmd = "'/opt/pal.scr'";
    struct Case {
        const char* name;
        std::string config;
        std::string expected;
    };
    const Case cases[] = {
        {"no file yet", "",
         "programs:\t\t\\\n  \"Vezozadore\"  '/opt/pal.scr' \\n\n"
         "mode:\t\tone\nselected:\t\t0\n"},
        {"a list as the daemon writes it",
         "timeout:\t0:10:00\nmode:\t\trandom\nselected:\t3\n"
         "programs:\t\t\t\t\\\n"
         "\t\t\t\tmaze -root\t\t\t\\n\\\n"
         "- GL:\t\t\tsproingies -root\t\\n\\\n"
         "\t\t\t\tdeco -root\t\t\t\\n\n"
         "\npointerPollTime: 0:00:05\n",
         "timeout:\t0:10:00\nmode:\t\tone\nselected:\t\t3\n"
         "programs:\t\t\t\t\\\n"
         "\t\t\t\tmaze -root\t\t\t\\n\\\n"
         "- GL:\t\t\tsproingies -root\t\\n\\\n"
         "\t\t\t\tdeco -root\t\t\t\\n\\\n"
         "  \"Vezozadore\"  '/opt/pal.scr' \\n\n"
         "\npointerPollTime: 0:00:05\n"},
        {"last entry without separator",
         "programs:\tmaze -root \\n\\\n\tdeco -root\n",
         "programs:\tmaze -root \\n\\\n\tdeco -root\\n\\\n"
         "  \"Vezozadore\"  '/opt/pal.scr' \\n\nmode:\t\tone\nselected:\t\t2\n"},
        {"empty list", "programs:\nmode: blank\n",
         "programs:\t\t\\\n  \"Vezozadore\"  '/opt/pal.scr' \\n\nmode:\t\tone\n"
         "selected:\t\t0\n"},
        {"already listed: chosen, not added again",
         "programs:\tmaze -root \\n\\\n  \"Pal\" '/opt/pal.scr' \\n\\\n\tdeco\\n\n",
         "programs:\tmaze -root \\n\\\n  \"Pal\" '/opt/pal.scr' \\n\\\n\tdeco\\n\n"
         "mode:\t\tone\nselected:\t\t1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string once = WithXScreenSaverMode(c.config, kSaverModeName, cmd);
        EXPECT_EQ(once, c.expected);
        // Installing twice leaves one entry.
        EXPECT_EQ(WithXScreenSaverMode(once, kSaverModeName, cmd), once);
    }
}

TEST(XScreenSaverModeTest, ALongerPathBeginningAlikeIsAnotherProgram) {
    // The listed command starts with the same text but is longer, so it is not taken as a match
    // and the entry is added at index 1.
    std::string config = "programs:\t'/opt/pal.scr.old' \\n\n";
    std::string out = WithXScreenSaverMode(config, kSaverModeName, "'/opt/pal.scr'");
    EXPECT_NE(out.find("\"Vezozadore\""), std::string::npos);
    EXPECT_NE(out.find("selected:\t\t1"), std::string::npos);
}

}  // namespace
}  // namespace vz
