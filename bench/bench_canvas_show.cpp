// How long Show Canvas takes on the real desktop for a 512 x 512 canvas, from
// the call until its window is cut to shape and exposed by the window server.
// The canvas holds what a script might draw: a checker of filled blocks (so
// every row has several spans), a diagonal line and a text, on the key colour.
// Each iteration starts from a new set of canvases, so the window is made
// afresh, as the first Show Canvas of a script makes it. Needs a display; run
// it under xvfb-run. Goal: median at most 5 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "display/Canvases.h"
#include "QtWindowBench.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtX11.h"

namespace {

vz::qt::QtPlatform* gDesktop = nullptr;

constexpr int32_t kSide = 512;
constexpr int32_t kBlock = 32;  // the checker's squares
constexpr int32_t kLeft = 200;
constexpr int32_t kTop = 100;
constexpr uint32_t kBlue = 0xCC6633;   // Windows colours: 0x00BBGGRR
constexpr uint32_t kBlack = 0x000000;
constexpr int32_t kSolid = 0;
constexpr int32_t kPenWidth = 3;
constexpr int32_t kFontPoints = 24;

void Draw(vz::Canvases& canvases) {
    canvases.NewCanvas(kSide, kSide);
    canvases.SetBrush(kBlue, kSolid);
    for (int32_t y = 0; y < kSide; y += kBlock)
        for (int32_t x = (y / kBlock) % 2 * kBlock; x < kSide; x += 2 * kBlock)
            canvases.FillRectangle(x, y, x + kBlock, y + kBlock);
    canvases.SetPen(kBlack, 0, kSolid, kPenWidth);
    canvases.DrawLine(0, 0, kSide - 1, kSide - 1);
    canvases.SetFont("Sans", kBlack, kFontPoints, 1);
    canvases.DrawText(40, 240, "Show Canvas");
}

void BM_ShowCanvas512(benchmark::State& state) {
    vz::Platform& p = gDesktop->Get();
    for (auto _ : state) {
        auto canvases = std::make_unique<vz::Canvases>(*p.windows, *p.painter);
        Draw(*canvases);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        canvases->ShowCanvas(kLeft, kTop);
        QWindow* shown = vz::bench::WaitUntilExposed(QStringLiteral("canvas0"));
        double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!shown) {
            state.SkipWithError("the canvas never appeared");
            break;
        }
        // Not timed: the window really is cut to the drawing.
        vz::IWindow* window = canvases->WindowOf(0);
        size_t rects = window ? vz::qt::x11::ShapeRectangles(vz::qt::x11::XWindow(window->Id())).size() : 0;
        if (rects < size_t(kSide / kBlock)) {
            state.SkipWithError("the canvas window is not shaped");
            break;
        }
        state.SetIterationTime(seconds);
        canvases.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

BENCHMARK(BM_ShowCanvas512)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    return vz::bench::RunOnDesktop(argc, argv, "bench_canvas_show", gDesktop);
}
