/*
 * Tests how package sounds are played through a simulated audio device by mode. Modes 1 and 2 play
 * once, 3 loops in the foreground, and 4 starts a background loop that no second mode-4 call
 * replaces until it is stopped or muted. The fixture builds a package with two waves, a third wave
 * whose name differs from the first only in case, and one item of another kind. It also connects
 * the platform trace, so sound and device events can be read back as one sequence of lines.
 * Further cases check muting, lookup by name, handing non-wave items to an IPackageMedia, and
 * TPlayerWave's memory, file and resource sources.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "WaveData.h"
#include "media/PackageSounds.h"
#include "media/WavePlay.h"
#include "package/uZPF.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SpeechTrace.h"

namespace vz {
namespace {

// Builds an item whose content is a silent wave of the given ms; the kind defaults to a wave, and
// other kinds go to the media players.
TZunaSound Sound(const std::string& name, uint32_t ms, uint16_t kind = kSoundWave) {
    TZunaSound s;
    s.Name = name;
    s.Kind = kind;
    s.Content = test::SilentWave(ms);
    return s;
}

// Stands in for the media players of the other kinds.
class RecordingMedia : public IPackageMedia {
public:
    // One string per call, with loop and bg appended when set, so a whole sequence can be compared
    // at once.
    std::vector<std::string> calls;
    void Play(const TZunaSound& item, bool loop, bool background) override {
        calls.push_back("play " + item.Name + (loop ? " loop" : "") + (background ? " bg" : ""));
    }
    void Stop(bool background) override { calls.push_back(background ? "stop bg" : "stop fg"); }
};

struct PackageSoundsFixture : ::testing::Test {
    sim::SimPlatform sim;
    TZPF zpf;
    std::unique_ptr<PackageSounds> sounds;

    PackageSoundsFixture() {
        // Lines are kept so Trace() can read them back; the device writes to the same trace, so
        // device and sound events appear interleaved.
        sim.Trace().KeepLines(true);
        sim.Audio().SetTrace(&sim.Trace());
        zpf.Sounds.push_back(Sound("ding.wav", 500));
        zpf.Sounds.push_back(Sound("hum.wav", 2000));
        zpf.Sounds.push_back(Sound("DING.WAV", 300));  // the last of a name wins
        // A non-wave kind with a zero-length wave, for the media-player test.
        zpf.Sounds.push_back(Sound("tune.mp3", 0, 102));
        // PackageSounds is created after the list is final; the data pointer checks below show it
        // plays items straight from zpf's memory.
        sounds = std::make_unique<PackageSounds>(zpf, sim.Get().audio);
        sim::TraceSounds(*sounds, sim.Trace());
    }
    const std::vector<sim::SimAudio::Played>& Played() { return sim.Audio().History(); }
    std::vector<std::string> Trace() {
        std::vector<std::string> out;
        for (const std::string& line : sim.Trace().Lines()) {
            // Everything before the "ev" key is dropped so comparisons ignore each line's prefix;
            // substr throws std::out_of_range for a line without that key.
            auto at = line.find("\"ev\":");
            out.push_back(line.substr(at));
        }
        return out;
    }
};

TEST_F(PackageSoundsFixture, ModesOnceLoopedAndBackground) {
    sounds->Play(zpf.Sounds[0], 1);
    // Modes 1 and 2 both play once without looping; mode 3 loops.
    sounds->Play(zpf.Sounds[0], 2);
    sounds->Play(zpf.Sounds[1], 3);
    ASSERT_EQ(Played().size(), 3u);
    EXPECT_FALSE(Played()[0].loop);
    EXPECT_FALSE(Played()[1].loop);
    EXPECT_TRUE(Played()[2].loop);
    // The device got a pointer into the item's own content, not a copy.
    EXPECT_EQ(Played()[2].data, zpf.Sounds[1].Content.data());  // played from the package's memory
    // A mode-3 loop is a foreground sound, so no background wave exists yet.
    EXPECT_FALSE(sounds->HasBackgroundWave());

    // Mode 4 twice: the first background loop stays, no second starts.
    sounds->Play(zpf.Sounds[1], 4);
    sounds->Play(zpf.Sounds[0], 4);
    ASSERT_EQ(Played().size(), 4u);
    EXPECT_TRUE(Played()[3].loop);
    // The device plays hum.wav from the first mode-4 call; the second call did nothing.
    EXPECT_EQ(Played()[3].data, zpf.Sounds[1].Content.data());
    EXPECT_TRUE(sounds->HasBackgroundWave());

    // Modes outside 1 to 4 play nothing.
    sounds->Play(zpf.Sounds[0], 0);
    sounds->Play(zpf.Sounds[0], 5);
    EXPECT_EQ(Played().size(), 4u);
}

TEST_F(PackageSoundsFixture, StopAllFreesTheBackgroundLoopSoTheNextOneStarts) {
    sounds->Play(zpf.Sounds[1], 4);
    // StopAll releases the background player as well as the main one and silences the device.
    sounds->StopAll();
    EXPECT_FALSE(sounds->HasBackgroundWave());
    EXPECT_FALSE(sounds->HasMainWave());
    EXPECT_FALSE(sim.Audio().IsPlaying());
    sounds->Play(zpf.Sounds[0], 4);
    ASSERT_EQ(Played().size(), 2u);
    EXPECT_TRUE(Played()[1].loop);
    EXPECT_EQ(Played()[1].data, zpf.Sounds[0].Content.data());
    // Each play shows the name and mode, then the device's byte count, length in ms and loop flag;
    // stopping gives the device's wave_stop before the sound_stop event.
    EXPECT_EQ(Trace(), (std::vector<std::string>{
                           R"("ev":"sound","name":"hum.wav","mode":4})",
                           R"("ev":"wave_play","bytes":2044,"ms":2000,"loop":true})",
                           R"("ev":"wave_stop"})",
                           R"("ev":"sound_stop"})",
                           R"("ev":"sound","name":"ding.wav","mode":4})",
                           R"("ev":"wave_play","bytes":544,"ms":500,"loop":true})",
                       }));
}

TEST_F(PackageSoundsFixture, SingleSoundReplacesTheLoopingOne) {
    sounds->Play(zpf.Sounds[1], 3);
    // The single sound takes over the device from the mode-3 loop.
    sounds->Play(zpf.Sounds[0], 1);
    EXPECT_TRUE(sim.Audio().IsPlaying());
    sim.Clock().AdvanceTo(600);             // past the single sound's 500 ms
    EXPECT_FALSE(sim.Audio().IsPlaying());  // the loop did not come back
}

TEST_F(PackageSoundsFixture, StoppingTheForegroundKeepsTheBackgroundPlayer) {
    sounds->Play(zpf.Sounds[1], 4);
    sounds->Play(zpf.Sounds[0], 1);
    // StopForeground drops the main player only.
    sounds->StopForeground();
    EXPECT_FALSE(sounds->HasMainWave());
    EXPECT_TRUE(sounds->HasBackgroundWave());
    // The background player still exists, so another mode-4 sound waits.
    sounds->Play(zpf.Sounds[0], 4);
    // Only the two earlier plays reached the device.
    EXPECT_EQ(Played().size(), 2u);
}

TEST_F(PackageSoundsFixture, StoppingTheForegroundSilencesOnlyWhatTheMainPlayerStarted) {
    // A new animation stops the foreground: the background loop sounding
    // now (it replaced the single sound) goes on.
    sounds->Play(zpf.Sounds[0], 1);
    sounds->Play(zpf.Sounds[1], 4);
    // The device plays the background loop that replaced the single sound; stopping the foreground
    // leaves it sounding, still at 5000 ms after several 2000 ms laps.
    sounds->StopForeground();
    sim.Clock().AdvanceTo(5000);
    EXPECT_TRUE(sim.Audio().IsPlaying());
    // A looping foreground sound that replaced the background loop stops.
    sounds->Play(zpf.Sounds[0], 3);
    // Here the foreground loop had replaced the background loop on the device, so stopping the
    // foreground leaves the device silent while the background player is still recorded.
    sounds->StopForeground();
    EXPECT_FALSE(sim.Audio().IsPlaying());
    EXPECT_TRUE(sounds->HasBackgroundWave());
}

TEST_F(PackageSoundsFixture, MutedPlaysNothingAndMutingStopsEverything) {
    sounds->Play(zpf.Sounds[1], 4);
    // Muting sets the package's SoundOff flag, stops the device and releases the background
    // player.
    sounds->SetMuted(true);
    EXPECT_TRUE(zpf.SoundOff);
    EXPECT_FALSE(sim.Audio().IsPlaying());
    EXPECT_FALSE(sounds->HasBackgroundWave());
    sounds->Play(zpf.Sounds[0], 1);
    // While muted, PlayByName still reports the name as found, but nothing is played.
    EXPECT_TRUE(sounds->PlayByName("ding.wav", 2));
    EXPECT_EQ(Played().size(), 1u);

    sounds->SetMuted(false);
    sounds->Play(zpf.Sounds[0], 1);
    // After unmuting, playing works again.
    EXPECT_EQ(Played().size(), 2u);
}

TEST_F(PackageSoundsFixture, ByNameTakesTheLastMatchIgnoringCase) {
    // The lookup ignores case and takes the last matching item, DING.WAV at index 2, not ding.wav
    // at index 0.
    EXPECT_TRUE(sounds->PlayByName("Ding.Wav", 1));
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_EQ(Played()[0].data, zpf.Sounds[2].Content.data());
    // An unknown name returns false and plays nothing.
    EXPECT_FALSE(sounds->PlayByName("nothing.wav", 1));
    EXPECT_EQ(Played().size(), 1u);
}

TEST_F(PackageSoundsFixture, OtherKindsGoToTheMediaPlayers) {
    // Without media players they are passed over.
    sounds->Play(zpf.Sounds[3], 1);
    EXPECT_TRUE(Played().empty());

    RecordingMedia media;
    sounds->Media = &media;
    // Mode 1 plays once, mode 3 loops and mode 4 loops in the background; the second mode-4 call
    // is dropped because a background item is already going.
    sounds->Play(zpf.Sounds[3], 1);
    sounds->Play(zpf.Sounds[3], 3);
    sounds->Play(zpf.Sounds[3], 4);
    sounds->Play(zpf.Sounds[3], 4);
    // StopAll stops both the foreground and background media players, after which mode 4 starts
    // again.
    sounds->StopAll();
    sounds->Play(zpf.Sounds[3], 4);
    // No non-wave item ever reaches the wave device.
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(media.calls, (std::vector<std::string>{"play tune.mp3", "play tune.mp3 loop",
                                                     "play tune.mp3 loop bg", "stop fg", "stop bg",
                                                     "play tune.mp3 loop bg"}));
    sounds.reset();  // stops the media players while they still exist
}

TEST(PackageSoundsDevice, NoWaveOutputStartsSwitchedOff) {
    sim::SimPlatform sim;
    // With no wave device PackageSounds starts muted.
    sim.Audio().SetDeviceCount(0);
    TZPF zpf;
    PackageSounds sounds(zpf, sim.Get().audio);
    EXPECT_TRUE(sounds.Muted());
}

TEST(PlayerWave, SourcesAndRefusals) {
    sim::SimPlatform sim;
    Bytes wave = test::SilentWave(100);
    TPlayerWave player(sim.Get().audio);

    // In-memory source with looping on; StopWave then returns true and silences the device.
    player.WhereWave = TWhereWave::wwInRAM;
    player.SetMemory(wave.data(), wave.size());
    player.Loop = true;
    EXPECT_TRUE(player.PlayWave());
    EXPECT_TRUE(sim.Audio().History().back().loop);
    EXPECT_TRUE(player.StopWave());
    EXPECT_FALSE(sim.Audio().IsPlaying());

    Bytes junk(50, 7);
    player.SetMemory(junk.data(), junk.size());
    // Bytes that are not a wave are refused.
    EXPECT_FALSE(player.PlayWave());

    // The random seed in the name keeps runs with different seeds from writing the same file.
    auto path =
        std::filesystem::temp_directory_path() /
        ("vz_wave_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".wav");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
    player.WhereWave = TWhereWave::wwInFile;
    player.WaveName = path.string();
    player.Loop = false;
    EXPECT_TRUE(player.PlayWave());
    // From a file the device receives the file's full byte count.
    EXPECT_EQ(sim.Audio().History().back().bytes, wave.size());
    std::filesystem::remove(path);
    EXPECT_FALSE(player.PlayWave());  // the file is gone

    // A resource source is refused here.
    player.WhereWave = TWhereWave::wwInResource;
    player.WaveName = "DING";
    EXPECT_FALSE(player.PlayWave());

    // A player without an audio device refuses to play.
    TPlayerWave silent(nullptr);
    EXPECT_FALSE(silent.PlayWave());
}

}  // namespace
}  // namespace vz
