#pragma once
// Sound output on the simulated desktop: a virtual device that consumes
// samples on the virtual clock, 44100 frames per second of 16-bit stereo.
// Whenever anyone touches the device it first "plays" everything due up to
// the clock's now: each started stream's ring from its cursor, and the sound
// effect, mixed together. What it played can be kept in memory or written to
// a WAVE file, frame-exact against the virtual time line.
//
// The sound effect "plays" for the duration its WAVE header gives (forever
// when looped); starting one replaces the one sounding. Traced as wave_play
// {bytes, ms, loop} and wave_stop; refused data as wave_refused {bytes}.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

class SimScheduler;
class SimAudioStream;

// Playing time of a WAVE file image in ms; none when it is not one (RIFF,
// WAVE, a "fmt " chunk with a non-zero byte rate and a "data" chunk, all
// within the data).
std::optional<int64_t> WaveDurationMs(const uint8_t* data, size_t size);

class SimAudio : public IAudioOutput {
public:
    static constexpr uint32_t kDeviceRate = 44100;
    static constexpr uint16_t kDeviceChannels = 2;
    // Streams at rates outside this range are refused, as by a real device.
    static constexpr uint32_t kMinStreamRate = 1000;
    static constexpr uint32_t kMaxStreamRate = 384000;

    explicit SimAudio(SimScheduler& clock) : clock_(clock) {}
    ~SimAudio() override;
    void SetTrace(TraceWriter* trace) { trace_ = trace; }
    // 0 devices: every PlayWave and OpenStream fails, as on a machine without sound.
    void SetDeviceCount(int32_t n) { devices_ = n; }

    bool PlayWave(const uint8_t* data, size_t size, bool loop) override;
    void Stop() override;
    bool IsPlaying() override;
    int32_t DeviceCount() override { return devices_; }
    std::unique_ptr<IAudioStream> OpenStream(const AudioStreamFormat& format,
                                             size_t ringBytes) override;

    struct Played {
        int64_t t;
        size_t bytes;
        bool loop;
        const uint8_t* data;
    };
    const std::vector<Played>& History() const { return history_; }

    // Plays everything due up to the clock's now.
    void Catch();
    // Keeps every frame played from now on in memory (interleaved stereo).
    void SetCapture(bool on);
    const std::vector<int16_t>& Captured() const { return captured_; }
    // Writes every frame played from now on to a 16-bit stereo WAVE file;
    // false when the file cannot be made. StopRecording completes the header.
    bool StartRecording(const std::string& path);
    void StopRecording();
    // Frames the device has played since virtual time 0.
    int64_t DeviceFrames() const { return deviceFrames_; }
    size_t OpenStreams() const { return streams_.size(); }

private:
    friend class SimAudioStream;
    void Detach(SimAudioStream* stream);
    void Mix(int64_t frames);

    SimScheduler& clock_;
    TraceWriter* trace_ = nullptr;
    int32_t devices_ = 1;
    bool playing_ = false;
    bool loop_ = false;
    int64_t endsAt_ = 0;
    std::vector<Played> history_;

    int64_t deviceFrames_ = 0;
    std::vector<SimAudioStream*> streams_;
    // The sound effect as 16-bit PCM at its own rate.
    std::vector<int16_t> wavePcm_;
    uint32_t waveRate_ = 0;
    uint16_t waveChannels_ = 0;
    size_t waveFrame_ = 0;
    uint64_t wavePhase_ = 0;
    std::vector<int32_t> mixBuffer_;
    bool capture_ = false;
    std::vector<int16_t> captured_;
    std::ofstream recording_;
    uint64_t recordedFrames_ = 0;
};

}  // namespace vz::sim
