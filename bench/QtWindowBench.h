#pragma once
// What the benchmarks of windows on the real desktop share: the program set up
// on the X display, and the wait for a window to be on screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/QtPlatform.h"

namespace vz::bench {

// How long a window may take to appear before the run counts as failed.
constexpr int kExposeTimeoutMs = 5000;

// The visible, exposed top-level window with this title, if there is one.
inline QWindow* ExposedWindow(const QString& title) {
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible() && w->isExposed() && w->title() == title) return w;
    return nullptr;
}

// Waits until the window with this title is on screen and painted once, or
// the time-out passes. Sleeps until the window server answers rather than
// spin: on a busy machine a spinning wait takes the processor from the server.
inline QWindow* WaitUntilExposed(const QString& title) {
    QTimer guard;
    guard.start(kExposeTimeoutMs);
    while (!ExposedWindow(title) && guard.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();  // the first paint
    return ExposedWindow(title);
}

// Runs the registered benchmarks on the real desktop; without a display it
// says so and succeeds, so a headless `make bench` goes on.
inline int RunOnDesktop(int argc, char** argv, const char* name, qt::QtPlatform*& desktop) {
    if (!std::getenv("DISPLAY")) {
        std::printf("%s: skipped, no display (run it under xvfb-run)\n", name);
        return 0;
    }
    qt::PreferX11();
    QApplication app(argc, argv);
    qt::QtPlatform platform;
    desktop = &platform;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    desktop = nullptr;
    return 0;
}

}  // namespace vz::bench
