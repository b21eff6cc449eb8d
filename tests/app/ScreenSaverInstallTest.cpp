// "-INSTALL" writes the saver's path only where the desktop already keeps one.
#include <gtest/gtest.h>

#include "app/ScreenSaverInstall.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSettingsStore.h"

namespace vz {
namespace {

struct Case {
    const char* name;
    bool desktopValue;
    bool iniValue;
    int32_t result;
    const char* writtenKey;  // where the path lands; null: nowhere
};

TEST(ScreenSaverInstallTest, WritesTheFirstStoreThatHasTheValue) {
    for (const Case& c : {Case{"desktop", true, true, 0, "Control Panel\\Desktop"},
                          Case{"system.ini", false, true, 0, "system.ini\\boot"},
                          Case{"neither", false, false, -1, nullptr}}) {
        sim::SimPlatform sim;
        sim::SimSettingsStore store;
        sim.SetSettings(&store);
        if (c.desktopValue) store.WriteValue("Control Panel\\Desktop", "SCRNSAVE.EXE", "old.scr");
        if (c.iniValue) store.WriteValue("system.ini\\boot", "SCRNSAVE.EXE", "old.scr");

        EXPECT_EQ(SetDefaultScreenSaver(sim.Get(), "/opt/pal/PAL.SCR"), c.result) << c.name;
        for (const char* key : {"Control Panel\\Desktop", "system.ini\\boot"}) {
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
            EXPECT_FALSE(store.KeyExists("Control Panel"));
            EXPECT_EQ(sim.Shell().SaverSettingsOpened(), std::vector<std::string>{"/opt/pal/PAL.SCR"});
        } else {
            EXPECT_TRUE(sim.Shell().SaverSettingsOpened().empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace vz
