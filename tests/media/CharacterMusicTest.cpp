// Music items of a package played by a character on the simulated desktop:
// from frames and from scripts, in the foreground and as the background
// loop, from embedded data or from a file, stopped by Stop Sounds and Mute.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "CharacterFixture.h"
#include "WaveData.h"
#include "package/ActionCodes.h"
#include "platform/sim/MediaTrace.h"
#include "platform/sim/SpeechTrace.h"
#include "script/CharacterSpeech.h"

namespace vz {
namespace {

using test::Act;
using test::Params;

// Script action codes; kStopSounds and kMute are also the two parameters of CharacterMusicStop.
constexpr int32_t kPlaySound = CodeOf(ActionCode::PlaySound);
constexpr int32_t kPlayAnimation = CodeOf(ActionCode::PlayAnimation);
constexpr int32_t kSetProperty = CodeOf(ActionCode::SetProperty);
constexpr int32_t kStopSounds = CodeOf(ActionCode::StopSounds);
constexpr int32_t kMute = CodeOf(ActionCode::Mute);

// Each test gets a rig with an Idle animation, an embedded module tune.mod, an embedded wave
// beep.wav and audio capture on. Its scratch folder becomes the package folder at Start.
struct CharacterMusic : ::testing::Test {
    test::CharacterRig rig;
    test::ScratchDir dir;

    CharacterMusic() {
        test::AddAnimation(rig.Package(), "Idle", 0, 1, 0);
        AddSound("tune.mod", kSoundMod, test::TinyModule());
        AddSound("beep.wav", kSoundWave, test::SilentWave(200));
        rig.Sim().Audio().SetCapture(true);
    }
    // Items and scripts added through rig.Package() must come before Start. After it,
    // AddScriptLate writes to the loaded package instead.
    void AddSound(const std::string& name, uint16_t kind, const Bytes& content) {
        TZunaSound sound;
        sound.Name = name;
        sound.Kind = kind;
        sound.Content = content;
        rig.Package().Sounds.push_back(sound);
    }
    // An animation of 3 frames of 100 ms, played `repeat` times, whose first
    // frame plays `sound` with the play mode.
    void AddSinging(const std::string& name, const std::string& sound, uint8_t mode, uint16_t repeat = 1) {
        TZunaEvent& a = test::AddAnimation(rig.Package(), name, 7, 3, repeat);
        for (TZunaFrame& f : a.Frames) f.Duration = 10;
        TZunaSound reference;
        reference.Name = sound;
        reference.PlayMode = mode;
        // The frame's sound reference holds only a name and a play mode; the item itself is found
        // by that name.
        a.Frames[0].Sounds.push_back(reference);
    }
    int32_t AddScript(std::vector<TZPFExeAction> actions) {
        auto script = std::make_unique<TZunaScript>();
        // Ids come from NextScriptId, so every added script gets a fresh id for RunScript to fire.
        script->Id = rig.Package().NextScriptId++;
        script->Actions = std::move(actions);
        rig.Package().Scripts.push_back(std::move(script));
        return rig.Package().Scripts.back()->Id;
    }
    TfmZuna& Start() {
        return rig.Start([this](TfmZuna& zuna) {
            // The trailing slash lets item names be appended straight to the folder where tests
            // write their files. Speech and music events go to the trace that Music reads.
            zuna.Package().PackageDir = dir.Path().string() + "/";
            sim::TraceSpeech(InstallCharacterSpeech(zuna), rig.Sim().Trace());
            sim::TraceMusic(zuna.Music(), rig.Sim().Trace());
        });
    }
    void RunScript(int32_t id) {
        TfmZuna& z = rig.Zuna();
        z.Runner().RunEvent([&] { z.Runner().FireScript(id, ScriptSender{}, "", ""); });
    }
    void Play(const std::string& animation) {
        // Each call adds another one-action script that starts the animation.
        RunScript(AddScriptLate({Act(kPlayAnimation, Params().Text(animation).Done())}));
    }
    // A script added after the start (the package object is the loaded one).
    int32_t AddScriptLate(std::vector<TZPFExeAction> actions) {
        TZPF& zpf = rig.Zuna().Package();
        auto script = std::make_unique<TZunaScript>();
        script->Id = zpf.NextScriptId++;
        script->Actions = std::move(actions);
        zpf.Scripts.push_back(std::move(script));
        return zpf.Scripts.back()->Id;
    }
    // The music events as "op file bg", in order.
    std::vector<std::string> Music() {
        std::vector<std::string> out;
        for (const std::string& line : rig.Sim().Trace().Lines()) {
            if (line.find("\"ev\":\"music\"") == std::string::npos) continue;
            // Returns the text between "name": and the next comma or closing brace, without
            // quotes; name.size() + 3 skips the two quotes and the colon. A line with
            // "kind":4099,"file":"memory.MOD","op":"play","bg":false yields "play memory.MOD".
            auto field = [&](const std::string& name) {
                size_t at = line.find("\"" + name + "\":");
                std::string rest = line.substr(at + name.size() + 3);
                rest = rest.substr(0, rest.find_first_of(",}"));
                rest.erase(std::remove(rest.begin(), rest.end(), '"'), rest.end());
                return rest;
            };
            out.push_back(field("op") + " " + field("file") + (field("bg") == "true" ? " bg" : ""));
        }
        return out;
    }
    bool Has(const std::string& event) {
        auto all = Music();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    // Whether the device played anything but silence between two virtual times (ms).
    bool Sounded(int64_t from, int64_t to) {
        rig.Sim().Audio().Catch();
        const auto& out = rig.Sim().Audio().Captured();
        // Converts milliseconds to interleaved stereo sample indices at 44100 frames a second: 200
        // ms is 8820 frames, index 17640. The end is clamped to what was captured, and any
        // non-zero sample counts as sound.
        const size_t a = size_t(from * 441 / 10) * 2, b = std::min(out.size(), size_t(to * 441 / 10) * 2);
        for (size_t i = a; i < b; ++i)
            if (out[i] != 0) return true;
        return false;
    }
};

TZPFExeAction PlaySound(const std::string& name, int32_t mode) {
    // The parameter is stored as mode - 1, so callers give the mode counted from 1: PlaySound(n,
    // 3) stores 2.
    return Act(kPlaySound, Params().Text(name).Int(mode - 1).Done());
}

TEST_F(CharacterMusic, AFrameSoundPlaysInTheForegroundAndTheNextAnimationStopsIt) {
    AddSinging("Sing", "tune.mod", 1);
    AddSinging("Other", "beep.wav", 1);
    Start();
    // Embedded data is reported under the file name memory.MOD.
    Play("Sing");
    EXPECT_TRUE(Has("play memory.MOD"));
    rig.Advance(200);
    EXPECT_TRUE(Sounded(0, 200));
    Play("Other");
    EXPECT_TRUE(Has("close memory.MOD"));
    const int64_t stopped = rig.Sim().Clock().NowMs();
    rig.Advance(300);
    // The first 50 ms after the stop are left out of the silence check.
    EXPECT_FALSE(Sounded(stopped + 50, stopped + 300));
}

TEST_F(CharacterMusic, TheBackgroundLoopOutlivesAnimationsAndStartsOnlyOnce) {
    // Play mode 4 makes the module the background loop, which the second Sing must not restart and
    // Other must not close.
    AddSinging("Sing", "tune.mod", 4);
    AddSinging("Other", "beep.wav", 1);
    Start();
    Play("Sing");
    Play("Sing");
    Play("Other");
    auto all = Music();
    EXPECT_EQ(std::count(all.begin(), all.end(), "play memory.MOD bg"), 1);
    EXPECT_FALSE(Has("close memory.MOD bg"));
    // The tiny module's one pattern lasts under 8 s: at 10 s it still
    // sounds only because it loops.
    rig.Advance(10000);
    EXPECT_TRUE(Sounded(9500, 10000));
}

TEST_F(CharacterMusic, ModuleMidiAndWaveItemsSoundThroughTheirPlayers) {
    struct Case {
        std::string name;
        uint16_t kind;
        Bytes embedded;
        bool onDisk;  // a file of that name beside the package
        std::string event;
    };
    const std::vector<Case> cases = {
        {"song.mid", kSoundMidi, test::TinyMidi(800), false, "4096 memory.MID"},
        {"tune.mod", kSoundMod, test::TinyModule(), false, "4099 memory.MOD"},
        {"voice.wav", kSoundMp3, {}, true, "4097 voice.wav"},
    };
    for (const Case& c : cases) {
        // tune.mod is already added by the fixture.
        if (c.name != "tune.mod") AddSound(c.name, c.kind, c.embedded);
        // voice.wav has no embedded data and the MP3 kind, but a half-second WAVE file (22050
        // frames at 44100 Hz) of that name beside the package. Its expected event names that file.
        if (c.onDisk) test::WriteFile(dir / c.name, test::PatternWave(44100 / 2));
    }
    std::vector<int32_t> scripts;
    for (const Case& c : cases) scripts.push_back(AddScript({PlaySound(c.name, 1)}));
    Start();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int64_t at = rig.Sim().Clock().NowMs();
        RunScript(scripts[i]);
        rig.Advance(400);
        EXPECT_TRUE(Sounded(at + 50, at + 400));
        bool played = false;
        for (const std::string& line : rig.Sim().Trace().Lines()) {
            // The first four characters of the event are the kind, and the text after the space is
            // the file; a matching play line must hold both.
            const std::string kind = cases[i].event.substr(0, 4), file = cases[i].event.substr(5);
            if (line.find("\"kind\":" + kind) != std::string::npos && line.find(file) != std::string::npos &&
                line.find("\"op\":\"play\"") != std::string::npos)
                played = true;
        }
        EXPECT_TRUE(played) << cases[i].event;
    }
}

struct CharacterMusicStop : CharacterMusic, ::testing::WithParamInterface<int32_t> {};

TEST_P(CharacterMusicStop, EndsAPlaySoundLoop) {
    const int32_t stop = GetParam();
    // Mode 3 plays the module as a loop that only the stop action ends.
    int32_t play = AddScript({PlaySound("tune.mod", 3)});
    int32_t halt = AddScript({Act(stop)});
    Start();
    RunScript(play);
    rig.Advance(500);
    EXPECT_TRUE(Sounded(0, 500));
    RunScript(halt);
    EXPECT_TRUE(Has("close memory.MOD"));
    rig.Advance(500);
    EXPECT_FALSE(Sounded(550, 1000));
    // Muted, a new Play Sound stays silent; after Stop Sounds it plays.
    RunScript(play);
    auto all = Music();
    // Under Mute the second Play Sound opens nothing, leaving one play event; after Stop Sounds it
    // plays again, giving two.
    EXPECT_EQ(std::count(all.begin(), all.end(), "play memory.MOD"), stop == kMute ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(StopSoundsAndMute, CharacterMusicStop, ::testing::Values(kStopSounds, kMute));

TEST_F(CharacterMusic, AFileOfTheItemsNameOrItsSecondPathWinsOverTheEmbeddedData) {
    int32_t play = AddScript({PlaySound("tune.mod", 1)});
    test::ScratchDir elsewhere;
    const std::string second = (elsewhere / "other.mod").string();
    // Points the item at a file in another scratch folder; no file is there yet when this first
    // runs.
    int32_t setPath = AddScript({Act(kSetProperty, Params().Int(2).Text("TUNE.MOD").Int(0).Text(second).Done())});
    Start();
    RunScript(play);
    // With no file of the item's name beside the package, the embedded data is opened.
    EXPECT_TRUE(Has("open memory.MOD"));
    // A second path naming no file changes nothing.
    RunScript(setPath);
    RunScript(play);
    EXPECT_EQ(Music().back(), "play memory.MOD");
    test::WriteFile(second, test::TinyModule());
    RunScript(play);
    EXPECT_EQ(Music().back(), "play " + second);
    // The item's own file, beside the package, comes before the second path.
    test::WriteFile(dir / "tune.mod", test::TinyModule());
    RunScript(play);
    EXPECT_EQ(Music().back(), "play " + (dir / "tune.mod").string());
    rig.Advance(200);
    EXPECT_TRUE(Sounded(0, 200));
}

TEST_F(CharacterMusic, AMusicFileThatCannotPlayIsReportedOnceAndTheAnimationGoesOn) {
    // A file of no known kind: opening prepares nothing and playing raises.
    test::WriteFile(dir / "tune.mod.ogg", {1, 2, 3});
    AddSound("tune.mod.ogg", kSoundMod, test::TinyModule());
    // Mode 2 repeated 3 times shows 3 frames of 100 ms three times, so the 1000 ms hold at least 9
    // frame lines.
    AddSinging("Sing", "tune.mod.ogg", 2, 3);
    Start();
    Play("Sing");
    rig.Advance(1000);
    auto frames = rig.log.With("frame");
    EXPECT_GE(frames.size(), 9u);
    auto errors = rig.log.With("error");
    ASSERT_EQ(errors.size(), 3u);  // one per showing of the frame
    EXPECT_NE(errors[0].find("Device not assigned"), std::string::npos);
    size_t boxes = 0;
    for (const std::string& line : rig.Sim().Trace().Lines())
        if (line.find("\"ev\":\"message\"") != std::string::npos) ++boxes;
    // Each showing logs the error, but only one message box appears.
    EXPECT_EQ(boxes, 1u);
}

}  // namespace
}  // namespace vz
