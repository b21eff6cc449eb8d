#pragma once
// Wave output on the simulated desktop. A sound "plays" on the virtual clock
// for the duration its WAVE header gives (forever when looped); starting one
// replaces the one sounding. Traced as wave_play {bytes, ms, loop} and
// wave_stop; refused data as wave_refused {bytes}.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Audio.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

class SimScheduler;

// Playing time of a WAVE file image in ms; none when it is not one (RIFF,
// WAVE, a "fmt " chunk with a non-zero byte rate and a "data" chunk, all
// within the data).
std::optional<int64_t> WaveDurationMs(const uint8_t* data, size_t size);

class SimAudio : public IAudioOutput {
public:
    explicit SimAudio(SimScheduler& clock) : clock_(clock) {}
    void SetTrace(TraceWriter* trace) { trace_ = trace; }
    // 0 devices: every PlayWave fails, as on a machine without sound.
    void SetDeviceCount(int32_t n) { devices_ = n; }

    bool PlayWave(const uint8_t* data, size_t size, bool loop) override;
    void Stop() override;
    bool IsPlaying() override;
    int32_t DeviceCount() override { return devices_; }

    struct Played {
        int64_t t;
        size_t bytes;
        bool loop;
        const uint8_t* data;
    };
    const std::vector<Played>& History() const { return history_; }

private:
    SimScheduler& clock_;
    TraceWriter* trace_ = nullptr;
    int32_t devices_ = 1;
    bool playing_ = false;
    bool loop_ = false;
    int64_t endsAt_ = 0;
    std::vector<Played> history_;
};

}  // namespace vz::sim
