// "--watch PACKAGE" over the simulated desktop: a rebuilt package replaces
// the character once the file has settled, in the same place; one that does
// not load leaves the old character playing and is reported once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CharacterFixture.h"
#include "app/ufmPlayer.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSettingsStore.h"
#include "script/uZuna.h"

namespace vz {
namespace {

namespace fs = std::filesystem;

class PackageWatchTest : public testing::Test {
public:
    static sim::SimOptions Options(const test::TempDir& dir) {
        sim::SimOptions o;
        o.root = dir.Path().string();
        o.executable = dir / "player";
        return o;
    }
    PackageWatchTest() : sim(Options(dir)) {
        sim.SetSettings(&settings);
        path = dir / "char.zpf";
    }

    // An idle animation of one w x h frame; a rebuild writes a temporary
    // file and renames it over the package, as `zpf build` does.
    void Build(uint16_t w, uint16_t h) {
        TZPF zpf;
        zpf.Options.assign(11, 0);
        test::AddAnimation(zpf, "Idle", kKindIdle, 1, 0, 18, w, h);
        Bytes bytes = vz::WritePackage(zpf);
        WriteReplacing(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    void WriteReplacing(const std::string& bytes) {
        std::string temp = path + ".part";
        std::ofstream(temp, std::ios::binary) << bytes;
        fs::rename(temp, path);
    }
    TfmPlayer& Start() {
        player = std::make_unique<TfmPlayer>(sim.Get(), std::vector<std::string>{"--watch", path});
        player->OnWatchMessage = [this](const std::string& text) { reports.push_back(text); };
        player->FormCreate();
        return *player;
    }
    TfmZuna& Character() { return *player->Characters.at(0); }
    int32_t Width() { return Character().Stage().Window().Bounds().Width(); }
    void Advance(int64_t ms) { sim.Clock().AdvanceBy(ms); }

    test::TempDir dir;
    sim::SimSettingsStore settings;
    sim::SimPlatform sim;
    std::string path;
    std::unique_ptr<TfmPlayer> player;
    std::vector<std::string> reports;
};

TEST_F(PackageWatchTest, ARebuiltPackageReplacesTheCharacterOnceTheFileSettled) {
    Build(40, 30);
    Start();
    ASSERT_NE(player->Watcher(), nullptr);
    EXPECT_EQ(Width(), 40);
    Character().Stage().MoveTo(200, 150);
    Advance(1000);
    EXPECT_EQ(Width(), 40);  // nothing changed, nothing reloaded
    TfmZuna* old = &Character();

    Build(70, 50);
    // Seen at the next look, taken only after it stayed the same.
    Advance(kWatchPollMs);
    EXPECT_EQ(&Character(), old);
    Advance(kWatchSettleMs + 2 * kWatchPollMs);
    ASSERT_EQ(player->Characters.size(), 1u);
    EXPECT_EQ(Width(), 70);
    EXPECT_EQ(Character().Stage().Left(), 200);
    EXPECT_EQ(Character().Stage().Top(), 150);
    EXPECT_FALSE(sim.Clock().QuitRequested());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("reloaded"), std::string::npos);
}

TEST_F(PackageWatchTest, AFileStillBeingWrittenIsLeftAlone) {
    Build(40, 30);
    Start();
    // Each look finds it grown: never settled, never taken.
    for (int i = 0; i < 10; ++i) {
        std::ofstream(path, std::ios::binary | std::ios::app) << "more";
        Advance(kWatchPollMs);
    }
    EXPECT_EQ(Width(), 40);
    EXPECT_TRUE(reports.empty());
}

TEST_F(PackageWatchTest, APackageThatFailsKeepsTheOldCharacterAndIsReportedOnce) {
    struct Case {
        const char* what;
        std::function<void(PackageWatchTest&)> write;
        const char* why;
    };
    std::vector<Case> cases = {
        {"not a package", [](PackageWatchTest& t) { t.WriteReplacing("not a package at all"); },
         "not a complete package"},
        {"nothing to play",
         [](PackageWatchTest& t) {
             TZPF zpf;
             Bytes bytes = vz::WritePackage(zpf);
             t.WriteReplacing(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
         },
         "no idle or start-up animation"},
    };
    Build(40, 30);
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reports.clear();
        TfmZuna* old = &Character();
        c.write(*this);
        Advance(kWatchSettleMs + 3 * kWatchPollMs);
        EXPECT_EQ(&Character(), old);
        EXPECT_EQ(Width(), 40);
        EXPECT_FALSE(sim.Clock().QuitRequested());
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find(c.why), std::string::npos) << reports[0];
        // Said once, also in the balloon; not again while the file stays so.
        Advance(5000);
        EXPECT_EQ(reports.size(), 1u);
    }
    EXPECT_TRUE(sim.Dialogs().History().empty());
    // A good rebuild after the failures is taken.
    Build(60, 20);
    Advance(kWatchSettleMs + 3 * kWatchPollMs);
    EXPECT_EQ(Width(), 60);
}

TEST_F(PackageWatchTest, NoReloadWhileAScriptOfTheCharacterRuns) {
    Build(40, 30);
    Start();
    Build(50, 30);
    bool during = false;
    // A nested loop inside a script: the watch's looks happen meanwhile.
    Character().Runner().RunEvent([&] {
        Character().Runner().Guard().EnterRun();
        sim.Get().loop->RunUntil([&] { return sim.Clock().NowMs() >= 3000; });
        during = Width() == 40 && player->Characters.size() == 1;
        Character().Runner().Guard().LeaveRun();
    });
    EXPECT_TRUE(during);
    Advance(kWatchPollMs * 2);

    EXPECT_EQ(Width(), 50);
}

TEST(LaunchSwitchesTest, WatchNamesThePackageWhateverItsName) {
    LaunchSwitches s = ParseLaunchSwitches({"--watch", "/work/my character"});
    ASSERT_TRUE(s.watchPath);
    EXPECT_EQ(*s.watchPath, "/work/my character");
    EXPECT_EQ(s.packagePath, s.watchPath);
    EXPECT_FALSE(ParseLaunchSwitches({"--watch"}).watchPath);
}

}  // namespace
}  // namespace vz
