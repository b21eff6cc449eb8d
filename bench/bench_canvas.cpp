// Drawing canvases: mixed drawing actions on a 256 x 256 canvas (goal: at
// least 200,000 actions per second without text), and a flood fill through a
// 1024 x 1024 maze (goal: at least 100 million pixels per second). Items per
// second are actions, respectively the maze's pixels; "filled" counts only the
// pixels the fill paints (about half of them: the rest are walls).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "display/Canvases.h"
#include "image/CanvasPicture.h"
#include "platform/sim/SimPainter.h"
#include "platform/sim/SimPlatform.h"

namespace vz {
namespace {

// Each iteration replays this many actions, and the items count multiplies iterations by it, so
// items per second are actions.
constexpr int32_t kActions = 1000;
constexpr int32_t kSide = 256;
constexpr int32_t kMazeSide = 1024;
constexpr uint32_t kWall = 0x000000;
constexpr uint32_t kFloor = 0xFFFFFF;

// Text must stay last: MakeActions draws the kind as random() % 5 when text is left out, which
// reaches only the first five kinds.
enum class Kind { Line, Fill, Round, Pixel, Pen, Text };

struct Action {
    Kind kind;
    int32_t a, b, c, d;
    uint32_t color;
};

// The fixed seed replays the same list in every run. Corners fall in -16 to 271 (random() % 288
// minus 16), so some shapes start off the 256-pixel canvas, and the far corner lies 1 to 48 pixels
// further on.
std::vector<Action> MakeActions(bool withText) {
    std::mt19937 random(2026);
    auto coord = [&] { return int32_t(random() % (kSide + 32)) - 16; };
    auto size = [&] { return int32_t(random() % 48) + 1; };
    std::vector<Action> out;
    for (int32_t i = 0; i < kActions; ++i) {
        int kinds = withText ? 6 : 5;
        Kind kind = Kind(random() % kinds);
        int32_t x = coord(), y = coord();
        // The kind is drawn before the coordinates, and within the braces the two size() calls run
        // left to right, so c takes the first and d the second.
        out.push_back(Action{kind, x, y, x + size(), y + size(), uint32_t(random() & 0xFFFFFF)});
    }
    return out;
}

void Run(Canvases& canvases, const std::vector<Action>& actions) {
    for (const Action& a : actions) {
        switch (a.kind) {
            case Kind::Line:
                canvases.DrawLine(a.a, a.b, a.c, a.d);
                break;
            case Kind::Fill:
                canvases.FillRectangle(a.a, a.b, a.c, a.d);
                break;
            case Kind::Round:
                canvases.DrawRoundedRectangle(a.a, a.b, a.c, a.d);
                break;
            case Kind::Pixel:
                canvases.SetPixel(a.a, a.b, a.color);
                break;
            case Kind::Pen:
                // Every pen and brush argument comes from the colour and the right edge, so the
                // settings change without extra draws: colour 0x123456 gives 6 and 1 for the first
                // two integers, and c = 100 gives a last argument of 1.
                canvases.SetPen(a.color, int32_t(a.color % 16), int32_t(a.color % 5), a.c % 3);
                canvases.SetBrush(a.color >> 1, int32_t(a.color % 8));
                break;
            case Kind::Text:
                canvases.DrawText(a.a, a.b, "Hello, canvas");
                break;
        }
    }
}

void MixedActions(benchmark::State& state, bool withText) {
    sim::SimPlatform sim;
    Canvases canvases(*sim.Get().windows, *sim.Get().painter);
    // One canvas serves every iteration, so drawings pile up on it rather than start from blank.
    canvases.NewCanvas(kSide, kSide);
    std::vector<Action> actions = MakeActions(withText);
    for (auto _ : state) {
        Run(canvases, actions);
        benchmark::DoNotOptimize(canvases.GetPixel(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * kActions);
}

void BM_CanvasActions(benchmark::State& state) {
    MixedActions(state, false);
}
BENCHMARK(BM_CanvasActions)->Unit(benchmark::kMicrosecond);

void BM_CanvasActionsWithText(benchmark::State& state) {
    MixedActions(state, true);
}
BENCHMARK(BM_CanvasActionsWithText)->Unit(benchmark::kMicrosecond);

// A maze of one-pixel corridors between one-pixel walls, carved from a grid
// of cells by a depth-first walk: every floor pixel is reachable, through
// many turns in every direction.
CanvasPicture Maze() {
    // Everything starts as wall. Cell (cx, cy) sits at pixel (2cx+1, 2cy+1), so 512 cells per side
    // reach pixel 1023, and row and column 0 stay wall.
    CanvasPicture picture(kMazeSide, kMazeSide, kWall);
    const int32_t cells = kMazeSide / 2;
    std::vector<uint8_t> visited(size_t(cells) * cells, 0);
    std::mt19937 random(7);
    std::vector<std::pair<int32_t, int32_t>> stack{{0, 0}};
    visited[0] = 1;
    picture.SetPixel(1, 1, kFloor);
    // Depth-first walk: the top cell opens a random unvisited neighbour and pushes it, or is
    // popped when it has none. Seed 7 makes the same maze in every run.
    while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        const int32_t dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        int32_t options[4], count = 0;
        for (int32_t d = 0; d < 4; ++d) {
            int32_t nx = cx + dirs[d][0], ny = cy + dirs[d][1];
            if (nx >= 0 && ny >= 0 && nx < cells && ny < cells && !visited[size_t(ny) * cells + nx])
                options[count++] = d;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        int32_t d = options[random() % count];
        int32_t nx = cx + dirs[d][0], ny = cy + dirs[d][1];
        visited[size_t(ny) * cells + nx] = 1;
        // Opens the wall pixel between the two cells, then the new cell itself: moving right from
        // cell (0, 0) opens (2, 1) and (3, 1).
        picture.SetPixel(2 * cx + 1 + dirs[d][0], 2 * cy + 1 + dirs[d][1], kFloor);
        picture.SetPixel(2 * nx + 1, 2 * ny + 1, kFloor);
        stack.push_back({nx, ny});
    }
    return picture;
}

void BM_CanvasFloodFillMaze(benchmark::State& state) {
    // Built and counted once. The walk visits 512 x 512 = 262,144 cells and opens one passage for
    // each cell after the first, 262,143 of them, so 524,287 of the 1,048,576 pixels are floor.
    const CanvasPicture maze = Maze();
    int64_t floor = 0;
    for (uint32_t p : maze.Pixels()) floor += p == kFloor;
    for (auto _ : state) {
        // The copy and the brush are made while the clock is paused, so only the fill is timed.
        state.PauseTiming();
        CanvasPicture picture = maze;
        picture.SetBrush(CanvasBrush{0x0000FF, BrushStyle::Solid});
        state.ResumeTiming();
        // Starts at (1, 1), the first cell, which Maze always sets to floor.
        picture.FloodFill(1, 1, kWall);
        benchmark::DoNotOptimize(picture.Pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMazeSide) * kMazeSide);
    // kIsRate divides by elapsed time, so this reports floor pixels filled per second beside the
    // items rate over all pixels.
    state.counters["filled"] =
        benchmark::Counter(double(state.iterations() * floor), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CanvasFloodFillMaze)->Unit(benchmark::kMillisecond);

// The same picture size without walls: the cost of the walk itself.
void BM_CanvasFloodFillOpen(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CanvasPicture picture(kMazeSide, kMazeSide, kFloor);
        picture.SetBrush(CanvasBrush{0x0000FF, BrushStyle::Solid});
        state.ResumeTiming();
        picture.FloodFill(1, 1, kWall);
        benchmark::DoNotOptimize(picture.Pixels().data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kMazeSide) * kMazeSide);
}
BENCHMARK(BM_CanvasFloodFillOpen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vz
