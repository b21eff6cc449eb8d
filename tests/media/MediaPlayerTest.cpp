/*
 * Exercises TMyMediaPlayer and its parts on the simulated platform. It covers device kinds taken
 * from extensions or sound kinds, wave files mixed on TDSMixer channels, modules through
 * TModPlugPlayer, MIDI looped by a timer, and MPEG through TSoundPlayer with a fall-back device.
 * Fixture tests write input into a scratch folder, advance the virtual clock and check captured
 * output through Sounded. OnMusic reports collect in the music vector, which tests compare with
 * exact sequences. The last tests cover PackageMusic and its trace lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "media/PackageMusic.h"
#include "media/multimm.h"
#include "platform/sim/MediaTrace.h"
#include "platform/sim/SimPlatform.h"

namespace vz {
namespace {

struct MediaFixture : ::testing::Test {
    sim::SimPlatform sim;
    test::ScratchDir dir;
    std::vector<std::string> music;

    MediaFixture() { sim.Audio().SetCapture(true); }
    // Entries read "kind filename op" and keep only the last path component, so expectations do
    // not depend on the scratch folder.
    std::unique_ptr<TMyMediaPlayer> NewPlayer(MediaDecoders decoders = {}) {
        auto p = std::make_unique<TMyMediaPlayer>(sim.Get().audio, *sim.Get().timers, *sim.Get().clock,
                                                  std::move(decoders));
        p->OnMusic = [this](uint16_t kind, const std::string& file, const std::string& op) {
            music.push_back(std::to_string(kind) + " " + std::filesystem::path(file).filename().string() + " " + op);
        };
        return p;
    }
    std::string File(const std::string& name, const std::vector<uint8_t>& data) {
        test::WriteFile(dir / name, data);
        return (dir / name).string();
    }
    // Whether the device played anything but silence between two times (ms).
    bool Sounded(int64_t from, int64_t to) {
        sim.Audio().Catch();
        const auto& out = sim.Audio().Captured();
        // This is the same millisecond-to-stereo-sample conversion as in the character tests: 44.1
        // frames per ms, two samples each.
        const size_t a = size_t(from * 441 / 10) * 2, b = std::min(out.size(), size_t(to * 441 / 10) * 2);
        for (size_t i = a; i < b; ++i)
            if (out[i] != 0) return true;
        return false;
    }
};

TEST(MediaKinds, ExtensionsAndSoundKinds) {
    const std::pair<const char*, uint16_t> names[] = {
        {"a.mid", kDeviceMidi}, {"B.WAV", kDeviceWave}, {"c.Mp3", kDeviceMpeg}, {"d.mod", kDeviceMod},
        {"e.itz", kDeviceItz},  {"f.s3m", kDeviceS3m},  {"g.xm", kDeviceXm},    {"h.MPP", kDeviceMpp},
        {"i.ogg", kDeviceNone}, {"dir.mid/noext", kDeviceNone}, {"", kDeviceNone}};
    // Extensions match in any case and only the last path component counts, so dir.mid/noext, the
    // empty name and .ogg get kDeviceNone.
    for (const auto& [name, kind] : names) EXPECT_EQ(DeviceKindOf(name), kind) << name;
    const std::pair<uint16_t, uint16_t> kinds[] = {{100, kDeviceMidi}, {102, kDeviceMpeg}, {104, kDeviceMod},
                                                   {105, kDeviceItz},  {106, kDeviceS3m},  {107, kDeviceXm},
                                                   {108, kDeviceMpp},  {101, kDeviceNone}, {103, kDeviceNone}};
    // Sound kinds 100 to 108 map to devices, except 101 and 103.
    for (const auto& [sound, kind] : kinds) EXPECT_EQ(DeviceKindOfSound(sound), kind) << sound;
}

TEST(MediaKinds, DecoderErrorTexts) {
    EXPECT_EQ(DecoderErrorText(0), "No error");
    EXPECT_EQ(DecoderErrorText(6), "Output device failure");
    EXPECT_EQ(DecoderErrorText(11), "Module not initialized");
    // A code without a fixed text still yields a text naming the code.
    EXPECT_NE(DecoderErrorText(12).find("12"), std::string::npos);
}

TEST_F(MediaFixture, WaveFilePlaysOnTheMixerAndLoopsItself) {
    auto p = NewPlayer();
    // 4410 frames at 44100 Hz last 100 ms, so at 2000 ms the channel plays only because it loops.
    p->SetFileName(File("a.WAV", test::PatternWave(4410)));
    p->Open();
    EXPECT_EQ(p->DeviceKind(), kDeviceWave);
    p->Loop = true;
    p->Play();
    sim.Clock().AdvanceTo(2000);
    EXPECT_TRUE(p->Mixer().Channel(0).Playing());
    EXPECT_FALSE(p->LoopTimerEnabled());  // the mixer loops wave files itself
    // Each open adds a channel; all of them play together.
    p->SetFileName(File("b.wav", test::PatternWave(4410, 44100, 2, 5)));
    p->Open();
    p->Play();
    EXPECT_EQ(p->Mixer().ChannelCount(), 2u);
    EXPECT_TRUE(p->Mixer().Channel(1).Playing());
    // Close drops every channel, not only the last opened.
    p->Close();
    EXPECT_EQ(p->Mixer().ChannelCount(), 0u);
    EXPECT_TRUE(Sounded(0, 2000));
}

TEST_F(MediaFixture, UnknownExtensionPreparesNothing) {
    auto p = NewPlayer();
    // The data is valid WAVE, but the .ogg extension alone decides, so Open prepares nothing and
    // Play throws kDeviceNotAssigned.
    p->SetFileName(File("a.ogg", test::PatternWave(100)));
    p->Open();
    EXPECT_EQ(p->DeviceKind(), kDeviceNone);
    try {
        p->Play();
        ADD_FAILURE() << "played";
    } catch (const MyMediaException& e) {
        EXPECT_STREQ(e.what(), kDeviceNotAssigned);
    }
}

TEST_F(MediaFixture, ModulePlaysFromItsFile) {
    auto p = NewPlayer();
    p->SetFileName(File("tiny.mod", test::TinyModule()));
    p->Open();
    EXPECT_EQ(p->DeviceKind(), kDeviceMod);
    p->Play();
    ASSERT_NE(p->ModulePlayer(), nullptr);
    EXPECT_TRUE(p->ModulePlayer()->LastError().empty()) << p->ModulePlayer()->LastError();
    const int64_t length = p->Length();
    ASSERT_GT(length, 0);
    sim.Clock().AdvanceBy(500);
    EXPECT_TRUE(Sounded(0, 500));
    p->Stop();
    // One report for each of Open, Play and Stop, in that order.
    EXPECT_EQ(music, (std::vector<std::string>{"4099 tiny.mod open", "4099 tiny.mod play", "4099 tiny.mod stop"}));
}

TEST_F(MediaFixture, ModuleDamagedLoadsNothingAndStaysSilent) {
    std::vector<uint8_t> module = test::TinyModule();
    module.resize(600);  // cut inside the sample headers
    auto p = NewPlayer();
    p->SetFileName(File("cut.mod", module));
    p->Open();
    p->Play();
    sim.Clock().AdvanceBy(500);
    // After Play the cut module leaves LastError set, Length at 0 and the output silent.
    EXPECT_FALSE(p->ModulePlayer()->LastError().empty());
    EXPECT_EQ(p->Length(), 0);
    EXPECT_FALSE(Sounded(0, 500));
}

TEST_F(MediaFixture, MidiRestartsWithinASecondOfItsEndWhenLooped) {
    if (FindSoundFont().empty()) GTEST_SKIP() << kNoSoundFontMessage;
    auto p = NewPlayer();
    p->SetFileName(File("tune.mid", test::TinyMidi(500)));
    p->Open();
    EXPECT_EQ(p->DeviceKind(), kDeviceMidi);
    // Length is in milliseconds: the 500 ms file reports 500.
    EXPECT_EQ(p->Length(), 500);
    p->Loop = true;
    p->Play();
    EXPECT_TRUE(p->LoopTimerEnabled());
    sim.Clock().AdvanceTo(2600);
    EXPECT_TRUE(Sounded(0, 500));
    // Ended at 500 ms; restarted by the check at 1000 (and again at 2000).
    auto loops = std::count_if(music.begin(), music.end(), [](const std::string& m) { return m.ends_with(" loop"); });
    EXPECT_EQ(loops, 2);
    EXPECT_TRUE(Sounded(1000, 1400));
    // Loop is cleared before Stop, so the loop timer is switched off.
    p->Loop = false;
    p->Stop();
    EXPECT_FALSE(p->LoopTimerEnabled());
}

TEST_F(MediaFixture, MidiWithoutSoundFontSaysSo) {
    MediaDecoders decoders;
    // A sound-font path with no file behind it makes Open throw kNoSoundFontMessage.
    decoders.soundFont = (dir / "none.sf2").string();
    auto p = NewPlayer(decoders);
    p->SetFileName(File("tune.mid", test::TinyMidi()));
    try {
        p->Open();
        ADD_FAILURE() << "opened";
    } catch (const MyMediaException& e) {
        EXPECT_STREQ(e.what(), kNoSoundFontMessage);
    }
}

TEST_F(MediaFixture, Mp3PlaysThroughTheDecoderPlayer) {
    std::vector<uint8_t> mp3 = test::ToneMp3(44100);
    if (mp3.empty()) GTEST_SKIP() << "no MPEG encoder";
    auto p = NewPlayer();
    p->SetFileName(File("tone.mp3", mp3));
    p->Open();
    p->Play();
    EXPECT_EQ(p->DeviceKind(), kDeviceMpeg);
    // One second of audio; the reported length may be off by up to 60 ms.
    EXPECT_NEAR(double(p->Length()), 1000.0, 60.0);
    sim.Clock().AdvanceTo(3000);
    EXPECT_TRUE(Sounded(100, 900));
    // At 3000 ms, well past the end, the position rests at the length.
    EXPECT_EQ(p->Position(), p->Length());  // played to its end
}

// Without the decoder the general player takes MPEG audio, and the player
// stays with it for every later file.
TEST_F(MediaFixture, MissingDecoderFallsBackForGood) {
    std::vector<uint8_t> mp3 = test::ToneMp3(22050);
    if (mp3.empty()) GTEST_SKIP() << "no MPEG encoder";
    MediaDecoders decoders;
    // A null MPEG opener forces the fall-back device.
    decoders.mpeg = nullptr;
    auto p = NewPlayer(decoders);
    p->SetFileName(File("tone.mp3", mp3));
    p->Open();
    EXPECT_EQ(p->DeviceKind(), kDeviceFallback);
    p->Play();
    sim.Clock().AdvanceTo(400);
    EXPECT_TRUE(Sounded(50, 400));
    p->Close();
    p->SetFileName(File("again.mp3", mp3));
    p->Open();
    EXPECT_EQ(p->DeviceKind(), kDeviceFallback);
    p->Close();
    // Even a WAVE file stays on the fall-back once the switch has happened.
    p->SetFileName(File("b.wav", test::PatternWave(441)));
    p->Open();
    EXPECT_EQ(p->DeviceKind(), kDeviceFallback);
}

TEST_F(MediaFixture, OutputFailureOnStartSwitchesToTheFallback) {
    std::vector<uint8_t> mp3 = test::ToneMp3(22050);
    if (mp3.empty()) GTEST_SKIP() << "no MPEG encoder";
    // With no output device, Play switches the player to the fall-back, which then fails with
    // EMixerError.
    sim.Audio().SetDeviceCount(0);
    auto p = NewPlayer();
    p->SetFileName(File("tone.mp3", mp3));
    p->Open();
    EXPECT_THROW(p->Play(), EMixerError);  // the fall-back has no device either
    EXPECT_EQ(p->DeviceKind(), kDeviceFallback);
}

TEST_F(MediaFixture, DecoderPlayerNeedsInitializing) {
    TDSMixer mixer(sim.Get().audio, *sim.Get().timers, *sim.Get().clock);
    // Built directly on a mixer with the MPEG opener, without TMyMediaPlayer.
    TSoundPlayer player(mixer, [](std::vector<uint8_t> d) { return OpenMpegDecoder(std::move(d)); });
    try {
        player.Start();
        ADD_FAILURE() << "started";
    } catch (const ESoundPlayerException& e) {
        EXPECT_EQ(e.Code(), kDecoderNotInitialized);
    }
    player.Initialize();
    player.InputName = (dir / "missing.mp3").string();
    // A missing input makes Open return false rather than throw; Start then fails with the input
    // message.
    EXPECT_FALSE(player.Open());
    try {
        player.Start();
        ADD_FAILURE() << "started";
    } catch (const ESoundPlayerException& e) {
        EXPECT_STREQ(e.what(), "Input stream failure");
    }
}

TEST_F(MediaFixture, EmbeddedDataThatCannotOpenIsReportedAndSkipped) {
    auto p = NewPlayer();
    std::vector<std::string> errors;
    p->OnOpenError = [&](const std::string&, const std::string& m) { errors.push_back(m); };
    p->SetDeviceKind(kDeviceMidi);
    const std::vector<uint8_t> junk(100, 0x55);
    p->OpenFromMemory(junk.data(), junk.size());
    // Embedded data that cannot open goes to OnOpenError once instead of throwing.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NO_THROW(p->Play());  // nothing was prepared: nothing plays
    sim.Clock().AdvanceBy(300);
    EXPECT_FALSE(Sounded(0, 300));
}

TEST(ModPlugParameters, TextFromSettings) {
    sim::SimPlatform sim;
    TDSMixer mixer(sim.Get().audio, *sim.Get().timers, *sim.Get().clock);
    TModPlugPlayer p(mixer);
    p.LoopSong = true;
    // Settings appear as pipe-separated name and value pairs, colors with a leading #, then title,
    // size and loop.
    EXPECT_EQ(p.ParameterText(),
              "bgcolor|#000000|vucolor|#00FF00|spcolor|#FF0000|spcolorhi|#FFFF00|vucolorhi|#FF0000|hidden|false|"
              "Title||width|169|height|49|loop|true");
    // '0000' comes out as #000000, the empty VUColor drops its pair, hidden follows SpectrumHide,
    // and SpectrumStereo appends controls|stereo.
    p.BackColor = "0000";
    p.VUColor = "";
    p.SPColor = "123456";
    p.SpectrumHide = true;
    p.SpectrumStereo = true;
    p.LoopSong = false;
    EXPECT_EQ(p.ParameterText(),
              "bgcolor|#000000|spcolor|#123456|spcolorhi|#FFFF00|vucolorhi|#FF0000|hidden|true|"
              "Title||width|169|height|49|loop|false|controls|stereo");
}

TEST_F(MediaFixture, ModuleSeekOnlyWhenAllowed) {
    TDSMixer mixer(sim.Get().audio, *sim.Get().timers, *sim.Get().clock);
    TModPlugPlayer p(mixer);
    // LoadLibrary, CreateInstance and LoadSong come before PlaySong.
    ASSERT_TRUE(p.LoadLibrary());
    p.CreateInstance();
    p.SongName = File("tiny.mod", test::TinyModule());
    ASSERT_TRUE(p.LoadSong());
    p.PlaySong();
    sim.Clock().AdvanceTo(300);
    const uint16_t before = p.CurrentPosition();
    EXPECT_EQ(before, 3);
    // Without Seek set, SetPosition leaves the position unchanged.
    p.SetPosition(0);
    EXPECT_EQ(p.CurrentPosition(), before);
    p.Seek = true;
    p.SetPosition(0);
    EXPECT_EQ(p.CurrentPosition(), 0);
}

TEST_F(MediaFixture, PackageMusicPlaysEmbeddedItemsAndFreesOnStop) {
    PackageMusic musicPart(sim.Get().audio, *sim.Get().timers, *sim.Get().clock);
    std::vector<std::string> ops;
    musicPart.OnMusic = [&](bool bg, uint16_t kind, const std::string&, const std::string& op) {
        ops.push_back(std::string(bg ? "bg " : "fg ") + std::to_string(kind) + " " + op);
    };
    TZunaSound item;
    item.Name = "tune.mod";
    item.Kind = 104;
    item.Content = test::TinyModule();
    // Kind 104 maps to kDeviceMod, as in DeviceKindOfSound.
    musicPart.Play(item, true, true);
    ASSERT_NE(musicPart.Player(true), nullptr);
    EXPECT_EQ(musicPart.Player(true)->DeviceKind(), kDeviceMod);
    sim.Clock().AdvanceBy(300);
    EXPECT_TRUE(Sounded(0, 300));
    musicPart.Stop(true);
    // Stop(true) frees the player, and the reports end with close.
    EXPECT_EQ(musicPart.Player(true), nullptr);
    EXPECT_EQ(ops, (std::vector<std::string>{"bg 4099 open", "bg 4099 play", "bg 4099 stop", "bg 4099 stop",
                                             "bg 4099 close"}));
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

TEST(MediaTraceTest, MusicAndChannelEvents) {
    sim::SimPlatform sim;
    // Lines are kept so the test can search them after the calls.
    sim.Trace().KeepLines(true);
    PackageMusic music(sim.Get().audio, *sim.Get().timers, *sim.Get().clock);
    sim::TraceMusic(music, sim.Trace());
    TZunaSound item;
    item.Name = "tune.mod";
    item.Kind = 104;
    item.Content = test::TinyModule();
    music.Play(item, false, false);
    // A kind-100 item whose five bytes are a cut MIDI header; Play must trace a music_error for
    // memory.MID rather than throw.
    TZunaSound bad = item;
    bad.Kind = 100;
    bad.Content = {'M', 'T', 'h', 'd', 1};
    music.Play(bad, false, true);
    const std::vector<std::string>& lines = sim.Trace().Lines();
    auto has = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    // Embedded data is traced as memory.MOD and memory.MID, with the same kind numbers that
    // OnMusic reports.
    EXPECT_TRUE(has(R"("ev":"music","kind":4099,"file":"memory.MOD","op":"play","bg":false)"));
    EXPECT_TRUE(has(R"("ev":"channel","n":0,"file":"memory.MOD","op":"play")"));
    EXPECT_TRUE(has(R"("ev":"music_error","file":"memory.MID","message":)"));
}

}  // namespace
}  // namespace vz
