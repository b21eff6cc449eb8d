// The mixer: CPU for eight looping channels at 44.1 kHz stereo (goal: at
// most 1% of a core), the delay from Play to the first sample handed to the
// device (goal: median at most 30 ms), and the memory a playing channel holds.
//
// The simulated device mixes the streams as the real one does, so a second
// of virtual time costs what a second of playing costs: refills (decoding
// into the rings) plus the device's mixing.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "media/dsmixer.h"
#include "platform/sim/SimPlatform.h"

namespace {

constexpr int kChannels = 8;
constexpr uint32_t kRate = 44100;

std::vector<uint8_t> ToneWave(int64_t frames) {
    std::vector<uint8_t> out;
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t dataBytes = uint32_t(frames * 4);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(kRate, 4);
    put(kRate * 4, 4);
    put(4, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (int64_t i = 0; i < frames; ++i) {
        auto v = uint16_t(int16_t(3000 * std::sin(double(i) * 0.05)));
        put(v, 2);
        put(v, 2);
    }
    return out;
}

void MixerEightLoopingChannels(benchmark::State& state) {
    vz::sim::SimPlatform sim;
    vz::TDSMixer mixer(sim.Get().audio, *sim.Get().timers, *sim.Get().clock);
    for (int i = 0; i < kChannels; ++i) {
        // Lengths differ so the loops wrap at different places.
        vz::TDSMixerChannel& c = mixer.NewChannel("loop" + std::to_string(i),
                                                  vz::OpenSampleDecoder(ToneWave(kRate / 2 + i * 977)));
        c.SetLoop(true);
        c.Play();
    }
    constexpr int64_t kSliceMs = 1000;
    for (auto _ : state) sim.Clock().AdvanceBy(kSliceMs);
    // Percent of one core: CPU seconds per second of audio, times 100.
    state.counters["core_percent"] =
        benchmark::Counter(double(state.iterations()) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(MixerEightLoopingChannels)->Unit(benchmark::kMillisecond);

// From Play to the ring being filled and the stream started: the device
// plays the first sample with its next buffer.
void PlayToFirstSample(benchmark::State& state) {
    vz::sim::SimPlatform sim;
    vz::TDSMixer mixer(sim.Get().audio, *sim.Get().timers, *sim.Get().clock);
    const std::vector<uint8_t> wave = ToneWave(kRate * 10);
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vz::TDSMixerChannel& c = mixer.NewChannel("tone", vz::OpenSampleDecoder(wave));
        state.ResumeTiming();
        c.Play();
        state.PauseTiming();
        bytes = c.MemoryBytes();
        mixer.FreeChannel(c);
        state.ResumeTiming();
    }
    state.counters["channel_bytes"] = double(bytes);
}
BENCHMARK(PlayToFirstSample)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

// Opening (decoding the header) and playing, for the whole path a play
// action takes.
void OpenAndPlay(benchmark::State& state) {
    vz::sim::SimPlatform sim;
    vz::TDSMixer mixer(sim.Get().audio, *sim.Get().timers, *sim.Get().clock);
    const std::vector<uint8_t> wave = ToneWave(kRate * 10);
    for (auto _ : state) {
        vz::TDSMixerChannel& c = mixer.NewChannel("tone", vz::OpenSampleDecoder(wave));
        c.Play();
        state.PauseTiming();
        mixer.FreeChannel(c);
        state.ResumeTiming();
    }
}
BENCHMARK(OpenAndPlay)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

// The same for MPEG audio, whose first ring takes three seconds of decoding.
std::vector<uint8_t> ToneMp3(int64_t frames) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "vz_bench_tone.mp3";
    SF_INFO info{};
    info.samplerate = int(kRate);
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return {};
    std::vector<int16_t> pcm(size_t(frames) * 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(3000 * std::sin(double(i / 2) * 0.05));
    sf_writef_short(f, pcm.data(), frames);
    sf_close(f);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return data;
}

void PlayToFirstSampleMp3(benchmark::State& state) {
    const std::vector<uint8_t> mp3 = ToneMp3(kRate * 10);
    if (mp3.empty()) {
        state.SkipWithError("no MPEG encoder");
        return;
    }
    vz::sim::SimPlatform sim;
    vz::TDSMixer mixer(sim.Get().audio, *sim.Get().timers, *sim.Get().clock);
    for (auto _ : state) {
        state.PauseTiming();
        vz::TDSMixerChannel& c = mixer.NewChannel("tone", vz::OpenMpegDecoder(mp3));
        state.ResumeTiming();
        c.Play();
        state.PauseTiming();
        mixer.FreeChannel(c);
        state.ResumeTiming();
    }
}
BENCHMARK(PlayToFirstSampleMp3)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
