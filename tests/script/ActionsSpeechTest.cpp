// Show Text, Wait, Play Sound, Stop Sounds, Mute and Unmute through the
// character window's runner on the simulated desktop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "WaveData.h"
#include "platform/sim/SpeechTrace.h"
#include "script/CharacterSpeech.h"

namespace vz {
namespace {

using test::Act;
using test::Params;

// The speech and balloon pointers are filled in only by Start, so a test must call Start before
// using them.
struct SpeechActions : ::testing::Test {
    test::CharacterRig rig;
    CharacterSpeech* speech = nullptr;
    TKVHint* balloon = nullptr;

    SpeechActions() {
        // A 40 x 30 idle animation placed at the package's rule 18 (where it is).
        test::AddAnimation(rig.Package(), "Idle", 0, 1, 0);
        test::AddVariable(rig.Package(), 1, "N", int32_t(0));
        // Two silent waves of 200 and 1000 ms. The names are lower case, so plays named in upper
        // case exercise a lookup that ignores case.
        for (auto [name, ms] : {std::pair{"ding.wav", 200u}, {"hum.wav", 1000u}}) {
            TZunaSound sound;
            sound.Name = name;
            sound.Content = test::SilentWave(ms);
            rig.Package().Sounds.push_back(sound);
        }
    }

    int32_t AddScript(std::vector<TZPFExeAction> actions, int32_t trigger = -1) {
        auto script = std::make_unique<TZunaScript>();
        script->Id = rig.Package().NextScriptId++;
        script->Trigger = trigger;
        script->Actions = std::move(actions);
        rig.Package().Scripts.push_back(std::move(script));
        return rig.Package().Scripts.back()->Id;
    }
    // The speech is installed and traced inside configure, so every balloon and sound event
    // reaches the trace. Moving the stage to 200,300 afterwards gives the position that balloon
    // offsets build on.
    TfmZuna& Start() {
        TfmZuna& z = rig.Start([this](TfmZuna& zuna) {
            speech = &InstallCharacterSpeech(zuna);
            balloon = &speech->Hint();
            sim::TraceSpeech(*speech, rig.Sim().Trace());
        });
        z.Stage().MoveTo(200, 300);
        return z;
    }
    void RunScript(int32_t id) {
        TfmZuna& z = rig.Zuna();
        z.Runner().RunEvent([&] { z.Runner().FireScript(id, ScriptSender{}, "", ""); });
    }
    // The trace lines of the given events, without their time.
    std::vector<std::string> Trace(const std::vector<std::string>& events) {
        // The match includes the closing quote, so "balloon" does not also pick up "balloon_hide".
        // Line order is the trace's order.
        std::vector<std::string> out;
        for (const std::string& line : rig.Sim().Trace().Lines())
            for (const std::string& ev : events)
                if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos)
                    out.push_back(line.substr(line.find("\"ev\"")));
        return out;
    }
};

// Code 2 takes text, x offset, y offset and a count of ticks, in that order.
TZPFExeAction Say(const std::string& text, int32_t dx, int32_t dy, int32_t ticks) {
    return Act(2, Params().Text(text).Int(dx).Int(dy).Int(ticks).Done());
}

TEST_F(SpeechActions, ShowTextPlacesTheBalloonAtTheOffsetsAndCountsDown) {
    int32_t say = AddScript({Say("Hello", 10, -5, 30)});
    TfmZuna& z = Start();
    RunScript(say);
    ASSERT_TRUE(balloon->IsVisible());
    // Bottom-left corner at the character's position plus the offsets.
    Rect r = balloon->Window().Bounds();
    // 200 + 10 = 210 for the left edge and 300 - 5 = 295 for the bottom edge.
    EXPECT_EQ(r.left, 210);
    EXPECT_EQ(r.bottom, 295);
    EXPECT_EQ(z.Voice().Countdown(), 30);
    EXPECT_EQ(Trace({"balloon"}),
              (std::vector<std::string>{R"("ev":"balloon","text":"Hello","x":210,"y":295})"}));

    // Thirty ticks keep it up; the next one hides it.
    rig.Advance(2990);
    // 2990 ms falls short of the hiding tick, and the 110 ms that follow cross it, which yields
    // exactly one hide event.
    EXPECT_TRUE(balloon->IsVisible());
    rig.Advance(110);
    EXPECT_FALSE(balloon->IsVisible());
    EXPECT_EQ(Trace({"balloon_hide"}).size(), 1u);
}

TEST_F(SpeechActions, BalloonWithoutCountdownStaysAndFollowsTheCharacter) {
    int32_t say = AddScript({Say("Hi", 0, 0, -1)});
    // Code 3 with 15 and -20 moves the character by that much, so it lands at left 215 and top
    // 280.
    int32_t move = AddScript({Act(3, Params().Int(15).Int(-20).Done())});
    TfmZuna& z = Start();
    RunScript(say);
    // A count of -1 sets no countdown, so even a minute of ticks leaves the balloon up.
    rig.Advance(60000);
    EXPECT_TRUE(balloon->IsVisible());
    RunScript(move);
    EXPECT_EQ(z.Stage().Left(), 215);
    Rect r = balloon->Window().Bounds();
    EXPECT_EQ(r.left, 215);
    // With offsets 0,0 the balloon follows the move: left 215 and bottom 300 - 20 = 280.
    EXPECT_EQ(r.bottom, 280);
}

TEST_F(SpeechActions, EmptyTextKeepsTheBalloonButSetsTheCountdown) {
    int32_t say = AddScript({Say("Hi", 0, 0, -1)});
    // Empty text with offsets 50,50 must not move or redraw the balloon; only its countdown of 0
    // takes effect.
    int32_t empty = AddScript({Say("", 50, 50, 0)});
    Start();
    RunScript(say);
    Rect before = balloon->Window().Bounds();
    RunScript(empty);
    EXPECT_EQ(balloon->Window().Bounds(), before);
    EXPECT_EQ(Trace({"balloon"}).size(), 1u);
    // The countdown of 0 takes the unchanged balloon away at the next tick.
    rig.Advance(100);
    EXPECT_FALSE(balloon->IsVisible());
}

TEST_F(SpeechActions, WaitBlocksTheVirtualClockWithoutTicks) {
    // The counter script has trigger 4, which the test treats as once per second. It adds 1 to N
    // each time it runs, so N shows whether any tick ran.
    int32_t counter = AddScript({Act(22, Params().VarRef(1).Text("N+1").Done())}, 4);
    int32_t wait = AddScript({Act(4, Params().Int(25).Done())});
    int32_t none = AddScript({Act(4, Params().Int(-3).Done())});
    Start();
    (void)counter;
    int64_t before = rig.Sim().Clock().NowMs();
    RunScript(wait);
    // The test expects a wait of 25 to move the clock by 2500 ms in one step.
    EXPECT_EQ(rig.Sim().Clock().NowMs(), before + 2500);
    // The once-per-second trigger did not run while the thread was blocked.
    EXPECT_EQ(rig.Zuna().Package().VariableByName("N")->AsInteger(), 0);
    // A negative wait is expected to leave the clock where it was.
    RunScript(none);
    EXPECT_EQ(rig.Sim().Clock().NowMs(), before + 2500);
    // Once the thread is free the clock ticks again.
    rig.Advance(1000);
    EXPECT_GT(rig.Zuna().Package().VariableByName("N")->AsInteger(), 0);
}

TEST_F(SpeechActions, PlaySoundUsesTheModeAfterItsSlotValue) {
    // The traced mode is the slot value plus one: 0 gives 1, 2 gives 3 and 3 gives 4. The second
    // background play, the unknown name and the slot values 7 and -1 are expected to leave no
    // sound event.
    int32_t play = AddScript({
        Act(19, Params().Text("DING.WAV").Int(0).Done()),  // once
        Act(19, Params().Text("hum.wav").Int(2).Done()),   // looped
        Act(19, Params().Text("hum.wav").Int(3).Done()),   // background loop
        Act(19, Params().Text("ding.wav").Int(3).Done()),  // a second one waits
        Act(19, Params().Text("nothing.wav").Int(0).Done()),
        Act(19, Params().Text("ding.wav").Int(7).Done()),
        Act(19, Params().Text("ding.wav").Int(-1).Done()),
    });
    // Code 45 stops sounds first, so the background play that follows can start at once.
    int32_t stop = AddScript({Act(45), Act(19, Params().Text("ding.wav").Int(3).Done())});
    Start();
    RunScript(play);
    EXPECT_EQ(Trace({"sound", "sound_stop"}), (std::vector<std::string>{
                                                  R"("ev":"sound","name":"ding.wav","mode":1})",
                                                  R"("ev":"sound","name":"hum.wav","mode":3})",
                                                  R"("ev":"sound","name":"hum.wav","mode":4})",
                                              }));
    RunScript(stop);
    auto events = Trace({"sound", "sound_stop"});
    ASSERT_EQ(events.size(), 5u);
    // The three events before these are the ones from the first script, so the stop and the new
    // play come fourth and fifth.
    EXPECT_EQ(events[3], R"("ev":"sound_stop"})");
    EXPECT_EQ(events[4], R"("ev":"sound","name":"ding.wav","mode":4})");
}

TEST_F(SpeechActions, FrameReferencesPlayThePackageSoundTheyPointAt) {
    Start();
    TZunaSound reference;
    reference.PlayMode = 2;
    // Index 1 is expected to play hum.wav and index 2 ding.wav, while -1 and 0 play nothing. Each
    // play keeps the reference's PlayMode 2.
    for (int32_t index : {1, 2, -1, 0}) {
        reference.SoundIndex = index;
        speech->PlayFrameSound(reference);
    }
    EXPECT_EQ(Trace({"sound"}), (std::vector<std::string>{
                                    R"("ev":"sound","name":"hum.wav","mode":2})",
                                    R"("ev":"sound","name":"ding.wav","mode":2})",
                                }));
}

TEST_F(SpeechActions, MuteSilencesEveryPlayAndChecksTheMenuItem) {
    int32_t loop = AddScript({Act(19, Params().Text("hum.wav").Int(3).Done())});
    int32_t mute = AddScript({Act(74), Act(19, Params().Text("ding.wav").Int(0).Done())});
    int32_t unmute = AddScript({Act(75), Act(19, Params().Text("ding.wav").Int(0).Done())});
    TfmZuna& z = Start();
    // A looped background sound is playing before the mute, so the mute has something audible to
    // stop.
    RunScript(loop);
    EXPECT_TRUE(rig.Sim().Audio().IsPlaying());
    RunScript(mute);
    EXPECT_FALSE(rig.Sim().Audio().IsPlaying());
    EXPECT_TRUE(z.Package().SoundOff);
    EXPECT_TRUE(z.MenuState().MuteChecked);
    EXPECT_TRUE(FindMenuItem(z.Menu(), kBuiltinMenuIdBase + int32_t(BuiltinItem::Mute))->checked);
    // The ding played after the mute leaves no sound event, so the only one left is the loop's.
    EXPECT_EQ(Trace({"sound"}).size(), 1u);

    RunScript(unmute);
    EXPECT_FALSE(z.MenuState().MuteChecked);
    EXPECT_FALSE(FindMenuItem(z.Menu(), kBuiltinMenuIdBase + int32_t(BuiltinItem::Mute))->checked);
    // After unmute, the same ding is traced and plays again.
    EXPECT_EQ(Trace({"sound"}).size(), 2u);
    EXPECT_TRUE(rig.Sim().Audio().IsPlaying());
}

}  // namespace
}  // namespace vz
