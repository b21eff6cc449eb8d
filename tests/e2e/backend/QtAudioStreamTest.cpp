// Sound streams and the mixer on the real SDL backend, with SDL's dummy
// driver: it consumes samples in real time without a sound card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "QtTestSupport.h"
#include "media/dsmixer.h"
#include "platform/qt/QtPlatform.h"

namespace vz::qt {
namespace {

using test::Pump;
using test::WaitFor;

struct DummyDriver {
    DummyDriver() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    ~DummyDriver() { unsetenv("SDL_AUDIODRIVER"); }
};

TEST(QtAudioStreamTest, RingPlaysRoundOnTheClockAndStopRewinds) {
    DummyDriver dummy;
    QtAudio audio;
    EXPECT_EQ(audio.OpenStream({10000000, 2}, 4096), nullptr);
    EXPECT_EQ(audio.OpenStream({44100, 3}, 4096), nullptr);
    const AudioStreamFormat format{22050, 1};
    const size_t ring = 22050 / 4 * 2;  // 250 ms
    std::unique_ptr<IAudioStream> s = audio.OpenStream(format, ring);
    ASSERT_NE(s, nullptr) << "the dummy driver did not open";
    EXPECT_TRUE(audio.DeviceOpen());
    std::vector<int16_t> pcm(ring / 2, 1000);
    s->Write(0, reinterpret_cast<const uint8_t*>(pcm.data()), ring);
    EXPECT_EQ(s->FramesPlayed(), 0);
    s->Start();
    // Over a lap of the ring: the cursor has wrapped.
    ASSERT_TRUE(WaitFor([&] { return s->FramesPlayed() > 22050 / 2; }, 3000));
    EXPECT_LT(s->PlayCursor(), ring);
    EXPECT_EQ(s->PlayCursor() % 2, 0u);
    s->Stop();
    EXPECT_EQ(s->PlayCursor(), 0u);
    const int64_t played = s->FramesPlayed();
    Pump(200);
    EXPECT_EQ(s->FramesPlayed(), played);
}

TEST(QtAudioStreamTest, TheDeviceStaysOpenForTheQuietSpellAfterAStreamStops) {
    DummyDriver dummy;
    QtAudio audio;
    std::unique_ptr<IAudioStream> s = audio.OpenStream({22050, 1}, 4410);
    ASSERT_NE(s, nullptr) << "the dummy driver did not open";
    s->Start();
    // Plays for most of a quiet spell, then stops: looping music starts
    // again about a second later and must find the device open.
    const int playMs = QtAudio::kQuietCloseMs - 500;
    const int afterStopMs = 1000;
    Pump(playMs);
    s->Stop();
    Pump(afterStopMs);
    EXPECT_TRUE(audio.DeviceOpen());
    s->Start();
    s->Stop();
    EXPECT_TRUE(WaitFor([&] { return !audio.DeviceOpen(); }, QtAudio::kQuietCloseMs + 2000));
}

TEST(QtAudioStreamTest, MixerPlaysAFileToItsEnd) {
    DummyDriver dummy;
    QtPlatform desktop;
    Platform& p = desktop.Get();
    TDSMixer mixer(p.audio, *p.timers, *p.clock);
    // 300 ms of 16-bit stereo at 44100 Hz.
    std::vector<uint8_t> wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                 16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0,
                                 'd', 'a', 't', 'a', 0xB8, 0xCE, 0, 0};
    wave.resize(wave.size() + 0xCEB8, 0x11);
    int64_t stoppedAt = -1;
    mixer.OnStop = [&](TDSMixerChannel&) { stoppedAt = p.clock->NowMs(); };
    TDSMixerChannel& c = mixer.NewChannel("tone", OpenSampleDecoder(wave));
    EXPECT_EQ(c.Length(), 300);
    const int64_t start = p.clock->NowMs();
    c.Play();
    ASSERT_TRUE(WaitFor([&] { return stoppedAt >= 0; }, 3000));
    // The dummy device runs on its own clock and takes a whole buffer at a
    // time (1024 frames, 23 ms at 44.1 kHz), so the heard cursor may run that
    // far ahead of the wall clock; the end clock follows the cursor.
    constexpr int64_t kDeviceBufferMs = 1024 * 1000 / 44100 + 1;
    EXPECT_GE(stoppedAt - start, 300 - kDeviceBufferMs);
    EXPECT_LE(stoppedAt - start, 900);
    EXPECT_TRUE(c.Ended());
}

}  // namespace
}  // namespace vz::qt
