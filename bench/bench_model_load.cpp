// A whole character package loaded by the package object: one animation of
// 200 transparent 256 x 256 frames whose slot script mirrors it, so every
// frame gets its shape, a mirrored variant and that variant's shape. Timed
// against zlib inflating the same bytes alone (the package stream and every
// frame's packed pixels) in the same iterations; goal: ratio <= 0.7. Also
// reports the memory the loaded frames keep against their packed size.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <ctime>
#include <stdexcept>

#include "data/Deflate.h"
#include "package/PackageWriter.h"
#include "package/uZPF.h"

using namespace vz;

namespace {

constexpr int kFrames = 200;
constexpr int kSize = 256;
constexpr uint32_t kStoredKey = 0x00ff00ff;  // magenta, as the frame record stores it

// A round body and a swinging arm over the key colour, different in every frame.
TKVBitmap MakePicture(int index) {
    TBitmap32 surface(kSize, kSize);
    surface.Clear(Color32(kStoredKey));
    double phase = index * 0.1;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            double dx = (x - 128.0) / 70.0, dy = (y - 140.0) / 100.0;
            double ax = x - (128 + 90 * std::cos(phase)), ay = y - (90 + 40 * std::sin(phase));
            if (dx * dx + dy * dy < 1.0 || ax * ax + ay * ay < 18 * 18) {
                uint32_t shade = static_cast<uint32_t>(120 + 50 * (1 - dy)) & 0xff;
                uint32_t g = static_cast<uint32_t>((x + index) * 3) & 0xff;
                surface.SetPixel(x, y, 0xff000000u | (shade << 16) | (g << 8) | (y & 0xff));
            }
        }
    TKVBitmap picture;
    picture.Assign(surface);
    picture.Pack();
    return picture;
}

struct Fixture {
    Bytes compressed;           // the package file
    size_t inflatedSize = 0;    // its decompressed size
    std::vector<Bytes> packed;  // every frame's zlib stream of pixels
    size_t packedTotal = 0;
};

const Fixture& Package() {
    static const Fixture fixture = [] {
        TZPF model;
        auto mirror = std::make_unique<TZunaScript>();
        mirror->Id = 1;
        TZPFExeAction action;
        action.name = "Mirror";
        action.code = 12;
        action.flag = 1;
        mirror->Actions = {action};
        model.Scripts.push_back(std::move(mirror));
        model.NextScriptId = 2;
        TZunaEvent animation;
        animation.Name = "Walk";
        animation.Width = animation.Height = kSize;
        animation.Slots[0] = 1;
        Fixture f;
        for (int i = 0; i < kFrames; ++i) {
            TZunaFrame frame;
            frame.Transparent = 1;
            frame.TransparentColor = kStoredKey;
            frame.Variants[kVariantNormal].Image = MakePicture(i);
            MemoryStream block;
            frame.Variants[kVariantNormal].Image.SaveToStream(block);
            block.Seek(9);  // width, height, format
            f.packed.push_back(ReadBlob(block));
            f.packedTotal += f.packed.back().size();
            animation.Frames.push_back(std::move(frame));
        }
        model.Animations.push_back(std::move(animation));
        Bytes body = WritePackageBody(model);
        f.inflatedSize = body.size();
        f.compressed = CompressPackage(body);
        return f;
    }();
    return fixture;
}

void Inflate(const Bytes& in, size_t size) {
    Bytes out(size);
    uLongf outSize = static_cast<uLongf>(size);
    if (uncompress(out.data(), &outSize, in.data(), in.size()) != Z_OK || outSize != size)
        throw std::runtime_error("inflate failed");
    benchmark::DoNotOptimize(out.data());
}

// zlib alone: the package stream, then every frame's pixels.
void InflateAlone(const Fixture& f) {
    Inflate(f.compressed, f.inflatedSize);
    for (const Bytes& p : f.packed) Inflate(p, size_t(kSize) * kSize * 4);
}

void Load(const Fixture& f, TZPF& zpf) {
    zpf.LoadFromBuffer(f.compressed.data(), f.compressed.size());
    if (zpf.Outcome != LoadOutcome::Complete || zpf.Animations.size() != 1 ||
        zpf.Animations[0].Frames.size() != kFrames ||
        !zpf.Animations[0].Frames.back().Variants[kVariantMirror].Made)
        throw std::runtime_error("package did not load");
    benchmark::DoNotOptimize(zpf.Animations.data());
}

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Both in the same iterations, timed by this thread's CPU time.
void BM_ModelLoadToZlibRatio(benchmark::State& state) {
    const Fixture& f = Package();
    double inflate = 0, load = 0, container = 0;
    size_t resident = 0;
    for (auto _ : state) {
        auto zpf = std::make_unique<TZPF>();
        double t0 = ThreadSeconds();
        InflateAlone(f);
        double t1 = ThreadSeconds();
        Load(f, *zpf);
        double t2 = ThreadSeconds();
        // The container's own inflation, as the loader does it, for the share
        // of the load it takes.
        Bytes body;
        if (!DecompressWithin(f.compressed.data(), f.compressed.size(), f.compressed.size() * 8,
                              body))
            throw std::runtime_error("inflate failed");
        benchmark::DoNotOptimize(body.data());
        double t3 = ThreadSeconds();
        inflate += t1 - t0;
        load += t2 - t1;
        container += t3 - t2;
        resident = 0;
        for (const auto& frame : zpf->Animations[0].Frames)
            for (const auto& v : frame.Variants)
                resident += v.Image.ResidentBytes() + v.Shape.capacity();
    }
    state.counters["ratio"] = load / inflate;
    state.counters["container_share"] = container / load;
    state.counters["packed_MB"] = static_cast<double>(f.packedTotal) / 1e6;
    state.counters["frames_resident_MB"] = static_cast<double>(resident) / 1e6;
    state.counters["resident_per_packed"] =
        static_cast<double>(resident) / static_cast<double>(f.packedTotal);
}

BENCHMARK(BM_ModelLoadToZlibRatio)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
