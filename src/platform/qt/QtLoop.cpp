#include "platform/qt/QtLoop.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QMetaObject>
#include <chrono>
#include <thread>

namespace vz::qt {

int64_t QtClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalDateTime QtClock::LocalNow() {
    QDateTime now = QDateTime::currentDateTime();
    QDate d = now.date();
    QTime t = now.time();
    return LocalDateTime{d.year(),   d.month(),  d.day(),        t.hour(),
                         t.minute(), t.second(), t.msec(), DayOfWeek(d.year(), d.month(), d.day())};
}

void PostToGui(std::function<void()> fn) {
    if (!QCoreApplication::instance()) return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

int QtEventLoop::Run() {
    if (quit_) return code_;
    QCoreApplication::exec();
    return code_;
}

void QtEventLoop::Quit(int code) {
    if (!quit_) code_ = code;
    quit_ = true;
    // Leaves every running loop: nested waits see QuitRequested and return.
    QCoreApplication::exit(code_);
    PostToGui([] {});  // wakes a nested wait blocked on the next event
}

bool QtEventLoop::RunUntil(const std::function<bool()>& done) {
    while (!done()) {
        if (quit_) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    return true;
}

void QtEventLoop::Post(std::function<void()> fn) {
    PostToGui(std::move(fn));
}

void QtEventLoop::Sleep(uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace vz::qt
