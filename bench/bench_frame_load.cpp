// Frame loading against plain zlib: 200 transparent 256 x 256 frames of an
// animation that mirrors, loaded as the package loader does (decode, shape of
// the normal image, mirrored copy and its shape), timed against zlib inflating
// the same packed pixel bytes alone in the same run. Goal: ratio <= 0.7. Also
// reports the memory the loaded frames keep against their packed size.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <ctime>

#include "image/kvBitmap.h"
#include "data/Deflate.h"

using namespace vz;

namespace {

constexpr int kFrames = 200;
constexpr int kSize = 256;
constexpr TColor32 kKey = 0xffff00ff;  // magenta background

// A character-like frame: a shaded body and a swinging arm over a flat
// background, different in every frame.
std::vector<TColor32> MakeFrame(int index) {
    std::vector<TColor32> px(kSize * kSize, kKey);
    double phase = index * 0.1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double dx = (x - 128.0) / 70.0, dy = (y - 140.0) / 100.0;
            double armX = 128 + 90 * std::cos(phase), armY = 90 + 40 * std::sin(phase);
            double ax = x - armX, ay = y - armY;
            bool body = dx * dx + dy * dy < 1.0;
            bool arm = ax * ax + ay * ay < 18 * 18;
            if (body || arm) {
                uint32_t shade = static_cast<uint32_t>(120 + 100 * (1 - dy) / 2) & 0xff;
                uint32_t g = static_cast<uint32_t>((x + index) * 3) & 0xff;
                px[y * kSize + x] = 0xff000000u | (shade << 16) | (g << 8) | (y & 0xff);
            }
        }
    return px;
}

struct Fixture {
    std::vector<Bytes> blocks;  // frame blocks in the package stream layout
    std::vector<Bytes> packed;  // the zlib streams inside them
    std::vector<Bytes> shapes;  // stored normal-image shapes
    size_t packedTotal = 0;

    Fixture() {
        for (int i = 0; i < kFrames; ++i) {
            std::vector<TColor32> px = MakeFrame(i);
            Bytes z = CompressBuffer(reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4,
                                     CompressionLevel::Default);
            MemoryStream s;
            WriteInt32(s, kSize);
            WriteInt32(s, kSize);
            WriteByte(s, kFormatPacked);
            WriteBlob(s, z);
            blocks.push_back(s.TakeData());
            packedTotal += z.size();
            packed.push_back(std::move(z));
            TKVBitmap bmp;
            MemoryStream b(blocks.back());
            bmp.LoadFromStream(b);
            bmp.TransparentColor = kKey;
            MemoryStream spans;
            bmp.ComputeShape(spans, false);
            shapes.push_back(spans.TakeData());
        }
    }
};

const Fixture& Data() {
    static Fixture f;
    return f;
}

struct LoadedFrame {
    TKVBitmap variant[2];
    MemoryStream shape[2];
    ShapePoint first[2];
};

// What the loader does per frame of an animation that mirrors.
void LoadFrame(const Fixture& f, int i, LoadedFrame& out) {
    MemoryStream s(f.blocks[i]);
    TKVBitmap& normal = out.variant[0];
    normal.LoadFromStream(s);
    normal.Transparent = true;
    normal.TransparentColor = kKey;
    out.shape[0].Write(f.shapes[i].data(), f.shapes[i].size());
    out.first[0] = normal.ComputeShape(out.shape[0], true);  // stored shape: first pixel only
    TKVBitmap& mirrored = out.variant[1];
    mirrored.Assign(normal);
    mirrored.MirrorHorizontal();
    out.first[1] = mirrored.ComputeShape(out.shape[1], false);
}

// CPU time of this thread: other processes on a busy machine do not skew the
// two phases differently.
double Now() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void BM_FrameLoadVersusZlib(benchmark::State& state) {
    const Fixture& f = Data();
    Bytes out(kSize * kSize * 4);
    double zlibTime = 0, loadTime = 0;
    size_t resident = 0, shapeBytes = 0;
    for (auto _ : state) {
        auto t0 = Now();
        for (int i = 0; i < kFrames; ++i) {
            uLongf len = static_cast<uLongf>(out.size());
            uncompress(out.data(), &len, f.packed[i].data(),
                       static_cast<uLong>(f.packed[i].size()));
            benchmark::DoNotOptimize(out.data());
        }
        auto t1 = Now();
        std::vector<LoadedFrame> frames(kFrames);
        for (int i = 0; i < kFrames; ++i) LoadFrame(f, i, frames[i]);
        auto t2 = Now();
        zlibTime += (t1 - t0);
        loadTime += (t2 - t1);
        resident = shapeBytes = 0;
        for (const LoadedFrame& lf : frames)
            for (int v = 0; v < 2; ++v) {
                resident += lf.variant[v].ResidentBytes();
                shapeBytes += lf.shape[v].Size();
            }
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["ratio"] = loadTime / zlibTime;
    state.counters["zlib_ms"] = 1000 * zlibTime / state.iterations();
    state.counters["load_ms"] = 1000 * loadTime / state.iterations();
    state.counters["packed_MB"] = f.packedTotal / 1e6;
    state.counters["resident_MB"] = resident / 1e6;
    state.counters["resident_ratio"] = static_cast<double>(resident) / f.packedTotal;
    state.counters["shapes_MB"] = shapeBytes / 1e6;
}
BENCHMARK(BM_FrameLoadVersusZlib)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Drawing a loaded mirrored frame (unpack with the turn applied, copy out).
void BM_DrawMirroredFrame(benchmark::State& state) {
    const Fixture& f = Data();
    LoadedFrame frame;
    LoadFrame(f, 0, frame);
    TBitmap32 surface;
    for (auto _ : state) {
        TKVBitmap copy(frame.variant[1]);
        copy.DrawTo(surface, false);
        benchmark::DoNotOptimize(surface.Bits());
    }
}
BENCHMARK(BM_DrawMirroredFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
