// Frame-step cost: one step of a 256 x 256 shaped animation, from the clock's
// handler to the region and pixels handed to the character window.
#include <benchmark/benchmark.h>

#include <memory>

#include "image/kvBitmap.h"
#include "expr/SystemState.h"
#include "package/PackageWriter.h"
#include "platform/sim/SimPlatform.h"
#include "script/uZuna.h"

namespace {

using namespace vz;

// A disc whose radius changes from frame to frame, on a key-colour ground.
TZunaFrame DiscFrame(int radius) {
    const int n = 256;
    TBitmap32 pixels(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int dx = x - n / 2, dy = y - n / 2;
            pixels.SetPixel(x, y, dx * dx + dy * dy < radius * radius ? 0xFF2080C0u : 0xFFFFFFFFu);
        }
    TZunaFrame f;
    f.Duration = 1;
    f.Transparent = 1;
    f.TransparentColor = 0x00FFFFFF;
    f.Variants[0].Made = true;
    f.Variants[0].Image.Assign(pixels);
    return f;
}

void BM_FrameStep(benchmark::State& state) {
    sim::SimPlatform sim;
    sim.Desktop().SetTrace(nullptr);
    SystemState systemState;
    systemState.platform = &sim.Get();
    TZPF authoring;
    authoring.Options.assign(11, 0);
    TZunaEvent a;
    a.Id = 1;
    a.Name = "Idle";
    a.Width = a.Height = 256;
    a.PlacementRule = 18;
    for (int i = 0; i < 8; ++i) a.Frames.push_back(DiscFrame(60 + 8 * i));
    authoring.Animations.push_back(std::move(a));
    // Loaded through the package writer and loader, as a player would.
    Bytes written = WritePackage(authoring);
    auto zpf = std::make_unique<TZPF>();
    zpf->LoadFromBuffer(written.data(), written.size());
    TfmZuna zuna(sim.Get(), std::move(zpf), systemState);
    zuna.StartCharacter();
    for (int i = 0; i < 16; ++i) zuna.Stage().Player().StepFrame();  // frames prepared once
    for (auto _ : state) zuna.Stage().Player().StepFrame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameStep)->Unit(benchmark::kMicrosecond);

}  // namespace
