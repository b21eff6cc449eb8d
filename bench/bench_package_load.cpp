// Loading a package of about 50 MB inflated, against inflating the same bytes
// alone. The loader's own work (framing, text table, option block, skipping
// records it does not read) should cost little next to the inflation:
// load/inflate at most 1.3.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <ctime>
#include <memory>
#include <stdexcept>

#include "package/ContainerWriter.h"
#include "package/uZPF.h"

namespace {

// A fixed pseudo-random stream, so every run measures the same package.
struct Lcg {
    uint32_t state = 12345;
    uint32_t Next() { return state = state * 1664525u + 1013904223u; }
};

struct Fixture {
    vz::Bytes compressed;
    size_t inflatedSize = 0;
};

const Fixture& Package() {
    static const Fixture fixture = [] {
        Lcg rng;
        static const char* words[] = {"Hello", "there",         "menu",      "Open the door",
                                      "Close", "Say something", "character", "\xe9t\xe9",
                                      "12345", "animation",     "sound",     "Zuna"};
        vz::PackageContent content("C:\\Design\\np.dll");
        // Text table: 700,000 short menu-like texts (about 20 MB).
        vz::MemoryStream table;
        const int texts = 700000;
        vz::WriteInt32(table, texts);
        for (int i = 0; i < texts; ++i) {
            std::string t;
            for (int w = rng.Next() % 4 + 1; w > 0; --w)
                t += words[rng.Next() % 12] + std::string(" ");
            t += std::to_string(i);
            vz::WriteString(table, t);
        }
        // Option block: 8 MB.
        vz::Bytes options(8 << 20);
        for (auto& b : options) b = static_cast<uint8_t>(rng.Next() % 3);
        vz::MemoryStream optionRecord;
        vz::WriteBlob(optionRecord, options);
        // Records the loader skips by their length: 22 MB in 11 records.
        content.Add(131, optionRecord.Data());
        for (int r = 0; r < 11; ++r) {
            vz::Bytes skipped(2 << 20);
            for (size_t i = 0; i < skipped.size(); ++i)
                skipped[i] = static_cast<uint8_t>((rng.Next() >> 24) & (i % 64 < 48 ? 0x0f : 0xff));
            content.Add(r % 2 ? 136 : 653, skipped);
        }
        content.Add(144, table.Data());
        vz::Bytes inflated = content.Finish();
        Fixture f;
        f.inflatedSize = inflated.size();
        f.compressed = vz::CompressPackage(inflated);
        return f;
    }();
    return fixture;
}

// Inflation alone, into a buffer of the known size: the floor for any loader.
void InflateAlone(const Fixture& f) {
    vz::Bytes out(f.inflatedSize);
    uLongf outSize = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &outSize, f.compressed.data(), f.compressed.size()) != Z_OK ||
        outSize != f.inflatedSize)
        throw std::runtime_error("inflate failed");
    benchmark::DoNotOptimize(out.data());
}

// Loads into an empty package object; freeing what was loaded is not part of
// the load, so the caller destroys the object outside the timing.
void LoadPackage(const Fixture& f, vz::TZPF& zpf) {
    zpf.LoadFromBuffer(f.compressed.data(), f.compressed.size());
    if (zpf.Outcome != vz::LoadOutcome::Complete || zpf.TextTable.size() != 700000)
        throw std::runtime_error("package did not load");
    benchmark::DoNotOptimize(zpf.TextTable.data());
}

void BM_InflateAlone(benchmark::State& state) {
    const Fixture& f = Package();
    for (auto _ : state) InflateAlone(f);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.inflatedSize));
}

void BM_LoadPackage(benchmark::State& state) {
    const Fixture& f = Package();
    for (auto _ : state) {
        state.PauseTiming();
        auto zpf = std::make_unique<vz::TZPF>();
        state.ResumeTiming();
        LoadPackage(f, *zpf);
        state.PauseTiming();
        zpf.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.inflatedSize));
}

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Both in the same iterations, timed by this thread's CPU time, so the ratio
// is not skewed by other work on the machine.
void BM_LoadToInflateRatio(benchmark::State& state) {
    const Fixture& f = Package();
    double inflate = 0, load = 0;
    for (auto _ : state) {
        auto zpf = std::make_unique<vz::TZPF>();
        double t0 = ThreadSeconds();
        InflateAlone(f);
        double t1 = ThreadSeconds();
        LoadPackage(f, *zpf);
        double t2 = ThreadSeconds();
        inflate += t1 - t0;
        load += t2 - t1;
    }
    state.counters["inflated_MB"] = static_cast<double>(f.inflatedSize) / 1e6;
    state.counters["compressed_MB"] = static_cast<double>(f.compressed.size()) / 1e6;
    state.counters["ratio"] = load / inflate;
}

BENCHMARK(BM_InflateAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPackage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadToInflateRatio)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
