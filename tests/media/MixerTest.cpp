/*
 * Checks the streaming mixer against a simulated audio device, clock and timers. Each test writes
 * a generated wave file into a scratch folder, opens a channel on it, advances the simulated clock
 * and compares the captured device output frame by frame with the expected pattern. The fixture
 * hooks the mixer's stop and error callbacks to record when and which file stopped. It also turns
 * on capture so Out and OutFrames can read interleaved stereo samples. Cases cover looping across
 * ring wraps, short and long files, buffer length rounding, two channels mixed and clamped, fades,
 * a decoder that runs dry, malformed files and a missing device.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AudioFiles.h"
#include "media/dsmixer.h"
#include "platform/sim/SimPlatform.h"

namespace vz {
namespace {

// Frame rate of the captured device output; FrameAt and the sample-by-sample comparisons count
// frames at this rate.
constexpr int64_t kRate = 44100;

// Converts a simulated time to a device frame index, truncating: FrameAt(1000) is 44100,
// FrameAt(7000) is 308700 and FrameAt(1) is 44.
int64_t FrameAt(int64_t ms) {
    return ms * kRate / 1000;
}

// Each test gets a fresh simulated platform, scratch folder and mixer, so no state carries over
// between tests.
struct MixerFixture : ::testing::Test {
    sim::SimPlatform sim;
    test::ScratchDir dir;
    // sim is declared before mixer, and members are built in declaration order, so the platform
    // exists when the mixer's constructor takes its audio, timers and clock.
    TDSMixer mixer{sim.Get().audio, *sim.Get().timers, *sim.Get().clock};
    // One entry per OnStop call: the simulated time in ms when it fired and the stopped channel's
    // file name.
    std::vector<std::pair<int64_t, std::string>> stops;
    std::vector<std::string> errors;

    MixerFixture() {
        // Stop times come from the simulated clock at the moment the callback runs, so tests can
        // compare them with the sound's length.
        mixer.OnStop = [this](TDSMixerChannel& c) { stops.push_back({sim.Clock().NowMs(), c.FileName()}); };
        mixer.OnError = [this](const std::string& m) { errors.push_back(m); };
        // Without capture the device output is not recorded and Out and OutFrames would have
        // nothing to read.
        sim.Audio().SetCapture(true);
    }
    // Writes data under the scratch folder and returns the full path; writing the same name again
    // replaces the earlier file, which the short-file cases rely on when they reuse short.wav.
    std::string File(const std::string& name, const std::vector<uint8_t>& data) {
        test::WriteFile(dir / name, data);
        return (dir / name).string();
    }
    // Left and right sample of captured device frame i.
    // What the device played up to now.
    int64_t OutFrames() {
        // Catch is called first so the count covers everything played up to the current simulated
        // time; the capture holds left and right int16 values in turn, so half its size is the
        // frame count.
        sim.Audio().Catch();
        return int64_t(sim.Audio().Captured().size() / 2);
    }
    // Catches up only when the requested frame lies beyond what is captured; at() then throws
    // std::out_of_range if the frame has still not been played, which fails the test rather than
    // reading past the end.
    int16_t Out(int64_t frame, int ch) {
        if (frame >= int64_t(sim.Audio().Captured().size() / 2)) sim.Audio().Catch();
        return sim.Audio().Captured().at(size_t(frame * 2 + ch));
    }
};

// Looping: every device frame equals the file's frame at (i mod length),
// across the wrap inside segments and across many laps of the ring.
TEST_F(MixerFixture, LoopRepeatsWithoutAGapSampleBySample) {
    const int64_t frames = 4410;  // 100 ms, not a divisor of the 250 ms segment
    TDSMixerChannel& c = mixer.NewChannel(File("loop.wav", test::PatternWave(frames)));
    c.SetLoop(true);
    c.Play();
    sim.Clock().AdvanceTo(7000);  // more than two laps of the 3 s ring
    EXPECT_TRUE(c.Playing());
    // The comparison below reads every frame up to 7 s, so the device must have played at least
    // FrameAt(7000) = 308700 frames.
    ASSERT_GE(OutFrames(), FrameAt(7000));
    int64_t bad = -1;
    // Stops at the first wrong frame; output frame i must equal file frame i mod 4410, so frame
    // 4410 is file frame 0 again and frame 8821 is file frame 1.
    for (int64_t i = 0; i < FrameAt(7000) && bad < 0; ++i)
        for (int ch = 0; ch < 2; ++ch)
            if (Out(i, ch) != test::PatternSample(i % frames, ch)) bad = i;
    EXPECT_EQ(bad, -1) << "first wrong frame";
    EXPECT_TRUE(errors.empty());
}

// A sound shorter than one segment plays whole, then the channel stops
// within 20 ms of its last sample and nothing more is heard.
TEST_F(MixerFixture, ShortFileEndsNearItsLastSample) {
    struct Case {
        int64_t frames;
        uint32_t rate;
        uint16_t channels;
    };
    // Lengths in ms work out to 100, 100, 1 (45000 / 44100 truncated) and 1000; the 22050 Hz mono
    // and 48 kHz cases differ from the device format.
    for (const Case& k : {Case{4410, 44100, 2}, Case{2205, 22050, 1}, Case{45, 44100, 2}, Case{48000, 48000, 2}}) {
        SCOPED_TRACE(std::to_string(k.rate) + " Hz, " + std::to_string(k.frames) + " frames");
        // Cleared per case so each case sees exactly its own stop.
        stops.clear();
        const int64_t start = sim.Clock().NowMs();
        const int64_t lengthMs = k.frames * 1000 / k.rate;
        TDSMixerChannel& c = mixer.NewChannel(File("short.wav", test::PatternWave(k.frames, k.rate, k.channels)));
        // The device frame where this channel's first sample should appear; start grows from case
        // to case because the clock keeps running.
        const int64_t first = FrameAt(start);
        c.Play();
        sim.Clock().AdvanceBy(2000);
        // Two seconds is longer than any case, so the single stop must already have come.
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_NEAR(double(stops[0].first - start), double(lengthMs), 20.0);
        EXPECT_FALSE(c.Playing());
        EXPECT_TRUE(c.Ended());
        // Only a file in the device's own rate and channel count is compared sample by sample; for
        // the others only the stop time and the silence afterwards are checked.
        if (k.rate == kRate && k.channels == 2) {
            for (int64_t i = 0; i < k.frames; ++i) ASSERT_EQ(Out(first + i, 0), test::PatternSample(i, 0));
        }
        // After the end only silence: no restart of the sound.
        for (int64_t i = first + FrameAt(lengthMs + 2); i < OutFrames(); ++i) ASSERT_EQ(Out(i, 0), 0) << i;
        // Frees the channel so the channel list does not grow across cases; the next case opens a
        // fresh channel on the rewritten file.
        mixer.FreeChannel(c);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(MixerFixture, LoopingOffLetsThePassFinish) {
    const int64_t frames = 4410;  // 100 ms
    TDSMixerChannel& c = mixer.NewChannel(File("loop.wav", test::PatternWave(frames)));
    c.SetLoop(true);
    c.Play();
    // At 1050 ms ten 100 ms passes are done and the eleventh is half played.
    sim.Clock().AdvanceTo(1050);  // halfway through the eleventh pass
    // Turning looping off mid-pass lets the current pass finish, so the stop is expected near 1100
    // ms rather than at 1050 ms.
    c.SetLoop(false);
    sim.Clock().AdvanceTo(3000);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(double(stops[0].first), 1100.0, 20.0);
    // The frame at which the stop was reported splits the output: the looping pattern before it,
    // silence from it on.
    const int64_t stopFrame = FrameAt(stops[0].first);
    for (int64_t i = 0; i < stopFrame; ++i) ASSERT_EQ(Out(i, 1), test::PatternSample(i % frames, 1)) << i;
    for (int64_t i = stopFrame; i < OutFrames(); ++i) ASSERT_EQ(Out(i, 1), 0) << i;
}

TEST_F(MixerFixture, BufferLengthRoundsClampsAndFreesChannels) {
    struct Case {
        int32_t set;
        int32_t length;
        int32_t segments;
    };
    for (const Case& k : {Case{2600, 2500, 10}, Case{400, 1000, 4}, Case{20000, 15000, 60}, Case{-5, 1000, 4},
                          Case{3000, 3000, 12}}) {
        // Every resulting length is a whole number of 250 ms segments: 2600 gives 2500 in 10, 400
        // and -5 are raised to 1000 in 4, 20000 is lowered to 15000 in 60, and 3000 stays in 12.
        mixer.SetBufferLength(k.set);
        EXPECT_EQ(mixer.BufferLength(), k.length) << k.set;
        EXPECT_EQ(mixer.SegmentCount(), k.segments) << k.set;
    }
    TDSMixerChannel& c = mixer.NewChannel(File("a.wav", test::PatternWave(44100)));
    // 11025 frames is 250 ms at 44100 Hz and a stereo 16-bit frame is 4 bytes, so a segment is
    // 44100 bytes and the 12-segment ring 529200 bytes.
    EXPECT_EQ(c.SegmentSize(), 11025u * 4);
    EXPECT_EQ(c.BufferSize(), 11025u * 4 * 12);
    mixer.SetBufferLength(3100);  // the same length once rounded: channels stay
    EXPECT_EQ(mixer.ChannelCount(), 1u);
    // A different length frees every channel, so the count drops to zero.
    mixer.SetBufferLength(2000);
    EXPECT_EQ(mixer.ChannelCount(), 0u);
}

// The ring can be shorter than the file: a long file streams through it.
TEST_F(MixerFixture, FileLongerThanTheRingStreamsThroughIt) {
    mixer.SetBufferLength(1000);
    // FrameAt(2600) is 114660 frames, 2.6 times the 1000 ms ring set just above, so the ring must
    // be refilled while the file plays.
    const int64_t frames = FrameAt(2600);
    TDSMixerChannel& c = mixer.NewChannel(File("long.wav", test::PatternWave(frames)));
    c.Play();
    sim.Clock().AdvanceTo(4000);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_NEAR(double(stops[0].first), 2600.0, 20.0);
    // Every frame of the file must come out in order, none lost or repeated at the refills.
    for (int64_t i = 0; i < frames; ++i) ASSERT_EQ(Out(i, 0), test::PatternSample(i, 0)) << i;
}

TEST_F(MixerFixture, TwoChannelsMixAndStopApart) {
    const int64_t frames = 3000;
    // The two files differ only in PatternWave's last argument; the expected sum below is built
    // with the same arguments.
    TDSMixerChannel& a = mixer.NewChannel(File("a.wav", test::PatternWave(frames, 44100, 2, 1)));
    TDSMixerChannel& b = mixer.NewChannel(File("b.wav", test::PatternWave(frames, 44100, 2, 7)));
    a.SetLoop(true);
    b.SetLoop(true);
    a.Play();
    b.Play();
    sim.Clock().AdvanceTo(1000);
    // Stopping a fires OnStop once while b keeps looping, which is why exactly one stop is
    // expected later.
    a.Stop();
    sim.Clock().AdvanceTo(2000);
    EXPECT_FALSE(a.Playing());
    EXPECT_TRUE(b.Playing());
    ASSERT_EQ(stops.size(), 1u);
    // Expected mixed sample: both files' samples added and clamped to the int16 range, both files
    // wrapping every 3000 frames.
    auto sum = [](int64_t i, int ch) {
        return int16_t(std::clamp(test::PatternSample(i % 3000, ch, 1) + test::PatternSample(i % 3000, ch, 7),
                                  int(INT16_MIN), int(INT16_MAX)));
    };
    for (int64_t i = 0; i < FrameAt(1000); ++i) ASSERT_EQ(Out(i, 0), sum(i, 0)) << i;
    // From a's stop on, only b is heard.
    for (int64_t i = FrameAt(1000); i < FrameAt(2000); ++i)
        ASSERT_EQ(Out(i, 0), test::PatternSample(i % 3000, 0, 7)) << i;
}

TEST_F(MixerFixture, StopRewindsAndPlayStartsOver) {
    TDSMixerChannel& c = mixer.NewChannel(File("a.wav", test::PatternWave(FrameAt(1000))));
    c.Play();
    sim.Clock().AdvanceTo(400);
    // CurrentTime reports ms into the file; after 400 ms of play it must be within 1 ms of 400.
    EXPECT_NEAR(double(c.CurrentTime()), 400.0, 1.0);
    c.Stop();
    // A stop by the caller does not mark the channel as ended, unlike reaching the end of the
    // file.
    EXPECT_FALSE(c.Ended());
    sim.Clock().AdvanceTo(500);
    c.Play();
    sim.Clock().AdvanceTo(600);
    // The second Play starts from the file's first frame: device frame FrameAt(500)+i must hold
    // file frame i, not frame 400+i.
    for (int64_t i = 0; i < FrameAt(100); ++i) ASSERT_EQ(Out(FrameAt(500) + i, 0), test::PatternSample(i, 0));
}

TEST_F(MixerFixture, FadeStepsTheVolumeAndReportsItsEnd) {
    TDSMixerChannel& c = mixer.NewChannel(File("a.wav", test::PatternWave(FrameAt(100))));
    c.SetLoop(true);
    int64_t endedAt = -1;
    // Records when the fade finished; -1 remains if the callback never fires.
    mixer.OnEndFade = [&](TDSMixerChannel&) { endedAt = sim.Clock().NowMs(); };
    c.Play();
    // Fades from full volume to silence over 500 ms while the sound keeps looping.
    c.Fade(kSilentVolume, 500);
    sim.Clock().AdvanceTo(300);
    EXPECT_LT(c.Volume(), kFullVolume);
    EXPECT_GT(c.Volume(), kSilentVolume);
    sim.Clock().AdvanceTo(1000);
    EXPECT_EQ(c.Volume(), kSilentVolume);
    // The end is reported between 500 and 600 ms, leaving up to 100 ms for the fade's timer steps.
    EXPECT_GE(endedAt, 500);
    EXPECT_LE(endedAt, 600);
    // Once the fade has ended every captured frame is silent, although looping was never turned
    // off.
    for (int64_t i = FrameAt(endedAt); i < OutFrames(); ++i) ASSERT_EQ(Out(i, 0), 0);
}

// A decoder that yields nothing after a rewind must not make the fill spin.
class OnceDecoder : public IAudioDecoder {
public:
    AudioStreamFormat Format() const override { return {}; }
    int64_t LengthFrames() const override { return 1000; }
    // Gives up to 1000 frames on the first call and nothing on any later call.
    size_t Read(int16_t* out, size_t frames) override {
        if (given_) return 0;
        given_ = true;
        size_t n = std::min<size_t>(frames, 1000);
        // Four bytes per frame, the size of a stereo 16-bit frame; every byte is set to 1.
        std::memset(out, 1, n * 4);
        pos_ += int64_t(n);
        return n;
    }
    // Seek moves the position but leaves given_ set, so after the loop rewinds the decoder yields
    // nothing.
    void Seek(int64_t frame) override { pos_ = frame; }
    int64_t Position() const override { return pos_; }

private:
    bool given_ = false;
    int64_t pos_ = 0;
};

TEST_F(MixerFixture, DecoderDryAfterRewindEndsTheChannel) {
    TDSMixerChannel& c = mixer.NewChannel("dry", std::make_unique<OnceDecoder>());
    c.SetLoop(true);
    c.Play();
    // With looping on, the channel must end on the empty read after the rewind rather than
    // retrying forever; two seconds is enough for that and for its single stop.
    sim.Clock().AdvanceTo(2000);
    EXPECT_FALSE(c.Playing());
    EXPECT_EQ(stops.size(), 1u);
}

TEST_F(MixerFixture, BadFilesGiveClearErrors) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* message;  // part of the message
    };
    std::vector<uint8_t> some(400, 7);
    // A valid wave cut to its first 30 bytes, ending inside the header.
    std::vector<uint8_t> truncated = test::PatternWave(100);
    truncated.resize(30);
    const std::vector<Case> cases = {
        {"empty data", test::RawWave(44100, 2, 16, 0, {}), kEmptyAudioMessage},
        {"zero-length file", {}, "Cannot decode"},
        {"truncated header", truncated, "Cannot decode"},
        {"not a sound", std::vector<uint8_t>(1000, 'x'), "Cannot decode"},
        {"rate 0", test::RawWave(0, 2, 16, 400, some), ""},
        {"rate 10 MHz", test::RawWave(10000000, 2, 16, 400, some), "sample rate"},
    };
    // Each bad file must make NewChannel throw with the case's text inside the message; the empty
    // text of the rate 0 case is found in any message, so there only the throw itself is checked.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        try {
            mixer.NewChannel(File("bad.wav", k.data));
            ADD_FAILURE() << "opened";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
    // Failed opens leave no channel behind.
    EXPECT_EQ(mixer.ChannelCount(), 0u);
    // A file that does not exist throws EAudioError in particular.
    EXPECT_THROW(mixer.NewChannel((dir / "missing.wav").string()), EAudioError);
}

// A header that claims 4 GB of data plays what the file holds and ends.
TEST_F(MixerFixture, HugeClaimedLengthPlaysWhatIsThere) {
    std::vector<uint8_t> wave = test::PatternWave(4410);
    // These four header bytes are the claimed data length; 0xFF in all of them claims 0xFFFFFFFF
    // bytes while the file holds only 4410 frames.
    wave[40] = wave[41] = wave[42] = 0xFF;
    wave[43] = 0xFF;
    TDSMixerChannel& c = mixer.NewChannel(File("huge.wav", wave));
    // The length follows what the file holds, about 100 ms, not what the header claims.
    EXPECT_LE(c.Length(), 1000);
    c.Play();
    sim.Clock().AdvanceTo(1000);
    EXPECT_FALSE(c.Playing());
    ASSERT_EQ(stops.size(), 1u);
    // The stop comes near 100 ms, once the 4410 real frames are played.
    EXPECT_NEAR(double(stops[0].first), 100.0, 20.0);
}

TEST_F(MixerFixture, NoDeviceRefusesToPlay) {
    // With no output device a channel can still be created; only Play refuses.
    sim.Audio().SetDeviceCount(0);
    TDSMixerChannel& c = mixer.NewChannel(File("a.wav", test::PatternWave(1000)));
    try {
        c.Play();
        ADD_FAILURE() << "played";
    } catch (const EMixerError& e) {
        EXPECT_STREQ(e.what(), kNoDeviceMessage);
    }
    EXPECT_FALSE(c.Playing());
}

TEST_F(MixerFixture, ChannelEventsNameTheFile) {
    std::vector<std::string> events;
    mixer.OnChannel = [&](size_t n, const std::string& file, const std::string& op) {
        // Each event is logged as channel number, file name without its folder, and operation.
        events.push_back(std::to_string(n) + " " + std::filesystem::path(file).filename().string() + " " + op);
    };
    // 441 frames is 10 ms, so the sound has ended well before 500 ms and its end event is in the
    // list.
    TDSMixerChannel& c = mixer.NewChannel(File("a.wav", test::PatternWave(441)));
    c.Play();
    sim.Clock().AdvanceTo(500);
    mixer.FreeChannel(c);
    // The events arrive in the order create, play, end, free, all for channel 0.
    EXPECT_EQ(events, (std::vector<std::string>{"0 a.wav create", "0 a.wav play", "0 a.wav end", "0 a.wav free"}));
}

}  // namespace
}  // namespace vz
