// What showing a balloon costs: rendering the text into the bubble picture and
// cutting the window region from it, for a one-line remark and for a
// five-line speech with markup.
#include <benchmark/benchmark.h>

#include <string>

#include "display/uKVHint.h"
#include "platform/sim/SimPainter.h"

namespace {

const std::string kShort = "Hello there!";
const std::string kLong =
    "<b>Good morning, friend!<br>This is visit number 12.<br><i>A new hour starts in 42 "
    "minutes.<br>It's a fine day to sit on your desktop<br><u>and watch you work.";

void RenderAndRegion(benchmark::State& state, const std::string& text) {
    vz::sim::SimPainter painter;
    for (auto _ : state) {
        vz::Image picture = vz::RenderBalloon(painter, text);
        vz::Region region = vz::BalloonRegion(picture);
        benchmark::DoNotOptimize(region.Spans().data());
    }
}

void BM_BalloonShort(benchmark::State& state) {
    RenderAndRegion(state, kShort);
}
void BM_BalloonLong(benchmark::State& state) {
    RenderAndRegion(state, kLong);
}

}  // namespace

BENCHMARK(BM_BalloonShort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BalloonLong)->Unit(benchmark::kMicrosecond);
