// A character running as a screen saver: any user input ends it, wherever the
// pointer is, and keys never reach its scripts.
#include <gtest/gtest.h>

#include <fstream>

#include "CharacterFixture.h"
#include "app/ufmPlayer.h"
#include "expr/SystemState.h"

namespace vz::test {
namespace {

using Lines = std::vector<std::string>;

constexpr int32_t kKeyA = 65;
constexpr int32_t kTriggerKeyDown = 5;
// The tests expect a pointer move to be noticed within one advance of this length.
constexpr int32_t kTickMs = 100;

// An idle character moved by its start script to (0, 0), so the pointer can
// be placed on it or away from it; script 2 answers keys.
class SaverRig : public CharacterRig {
public:
    // The cursor is placed before the character starts, so the saver sees this position from the
    // start. NextScriptId is set past the two script ids.
    explicit SaverRig(Point cursor) {
        AddAnimation(Package(), "Idle", kKindIdle, 1, 0);
        AddScript(Package(), 1, "start", {Act(3, Params().Int(0).Int(0).Done())}, 2);
        AddScript(Package(), 2, "key", {Act(82)}, kTriggerKeyDown);
        Package().NextScriptId = 3;
        Sim().Desktop().MoveCursor(cursor);
    }
    // ScreenSaverMode is set from the start hook, before the character runs; passing false gives
    // the ordinary run used for comparison.
    TfmZuna& StartSaver(bool saver = true) {
        return Start([saver](TfmZuna& z) { z.Launch().ScreenSaverMode = saver; });
    }
};

TEST(ScreenSaverRunTest, APixelOfPointerMovementAwayFromTheCharacterEndsItAtTheNextTick) {
    // Negative coordinates: a monitor left of the primary one.
    const Point start{-300, 400};
    SaverRig rig(start);
    TfmZuna& z = rig.StartSaver();
    // Ten ticks without a move: the saver must stay open.
    rig.Advance(10 * kTickMs);
    ASSERT_FALSE(z.Closed()) << "the pointer has not moved";

    // One pixel down: nothing closes until the next tick, because no window of the character
    // received the move.
    rig.Sim().Desktop().MoveCursor({start.x, start.y + 1});
    EXPECT_FALSE(z.Closed()) << "no window of ours saw that move";
    rig.Advance(kTickMs);
    EXPECT_TRUE(z.Closed());
    // The last log line is the character's exit, and the whole loop is asked to quit.
    EXPECT_EQ(rig.log.lines.back(), "exit");
    EXPECT_TRUE(rig.Sim().Clock().QuitRequested());
}

TEST(ScreenSaverRunTest, AKeyEndsItWithoutRunningKeyScripts) {
    SaverRig rig({600, 600});
    TfmZuna& z = rig.StartSaver();
    // Saved to show that the key never reached the state that scripts read.
    int32_t lastKey = z.State().LastKey;
    // Brought to the front so the key is delivered to the character's window.
    z.Stage().Window().BringToFront();
    rig.Sim().Desktop().KeyDown(kKeyA);
    EXPECT_TRUE(z.Closed());
    EXPECT_TRUE(rig.log.With("trigger 5").empty());
    EXPECT_EQ(z.State().LastKey, lastKey);
}

TEST(ScreenSaverRunTest, InputOnItsWindowEndsItAtOnce) {
    struct Case {
        const char* name;
        std::function<void(sim::SimDesktop&)> input;
    };
    // The cursor starts on the character, which the start script placed at (0, 0), as the assert
    // after the start checks.
    const Point onCharacter{10, 10};
    const std::vector<Case> cases = {
        {"move over the character", [](sim::SimDesktop& d) { d.MoveCursor({11, 10}); }},
        {"middle button", [&](sim::SimDesktop& d) { d.Press(onCharacter, MouseButton::Middle); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaverRig rig(onCharacter);
        TfmZuna& z = rig.StartSaver();
        ASSERT_EQ(z.Stage().Left(), 0);
        c.input(rig.Sim().Desktop());
        EXPECT_TRUE(z.Closed());
    }
}

TEST(ScreenSaverRunTest, AnOrdinaryRunIgnoresThePointerAndGivesKeysToScripts) {
    SaverRig rig({600, 600});
    TfmZuna& z = rig.StartSaver(false);
    rig.Sim().Desktop().MoveCursor({601, 600});
    rig.Sim().Desktop().MoveCursor({11, 10});
    rig.Advance(5 * kTickMs);
    z.Stage().Window().BringToFront();
    rig.Sim().Desktop().KeyDown(kKeyA);
    EXPECT_FALSE(z.Closed());
    // The key script ran exactly once, as script 2.
    EXPECT_EQ(rig.log.With("trigger 5"), (Lines{"trigger 5 s2"}));
}

// The authoring tool's switch gives an ordinary run the saver's behaviour.
TEST(ScreenSaverRunTest, TheAuthoringSwitchMakesAnOrdinaryRunEndOnTheFirstMovement) {
    // Plain run: the move does not close it. With -SCRPREVIEW the same move plus one tick does.
    for (bool withSwitch : {false, true}) {
        SCOPED_TRACE(withSwitch ? "-SCRPREVIEW" : "plain");
        TempDir dir;
        sim::SimOptions o;
        o.root = dir.Path().string();
        o.executable = dir / "player";
        sim::SimPlatform sim(o);
        sim::SimSettingsStore settings;
        sim.SetSettings(&settings);
        std::string path = dir / "z.zpf";
        {
            // A minimal package with one start script, written to a file because this test goes
            // through the real launcher and its command line.
            TZPF zpf;
            zpf.Options.assign(11, 0);
            AddScript(zpf, 1, "Start", {}, 2);
            Bytes bytes = vz::WritePackage(zpf);
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        std::vector<std::string> args = {path};
        if (withSwitch) args.push_back("-SCRPREVIEW");
        TfmPlayer player(sim.Get(), args);
        player.FormCreate();
        ASSERT_EQ(player.Characters.size(), 1u);
        TfmZuna& c = *player.Characters[0];
        ASSERT_FALSE(c.Closed());
        sim.Desktop().MoveCursor({1, 0});
        sim.Clock().AdvanceBy(kTickMs);
        EXPECT_EQ(c.Closed(), withSwitch);
    }
}

}  // namespace
}  // namespace vz::test
