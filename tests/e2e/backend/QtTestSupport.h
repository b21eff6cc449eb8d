#pragma once
// Helpers for tests on the live X server: waiting for the server and the
// window manager to catch up, without fixed sleeps where a condition exists.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>

namespace vz::qt::test {

// Runs the event loop until done() or the time is up; returns done(). The
// default wait is long: on a loaded machine the window manager can take
// seconds, and a wait that succeeds ends at once anyway.
inline bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Makes a request of the window manager and waits until done(), asking again
// every second meanwhile. Openbox now and then passes over an activation that
// comes right after another one, the way a user's click can go unheeded and
// is simply repeated; a request that never works still fails the wait.
inline bool AskUntil(const std::function<void()>& ask, const std::function<bool()>& done,
                     int ms = 10000) {
    QElapsedTimer t;
    t.start();
    qint64 asked = -1000;
    while (!done()) {
        if (t.elapsed() > ms) return false;
        if (t.elapsed() - asked >= 1000) {
            ask();
            asked = t.elapsed();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Runs the event loop for ms.
inline void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace vz::qt::test
