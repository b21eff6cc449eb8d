#include "platform/qt/QtLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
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

QtEventLoop::~QtEventLoop() {
    QObject::disconnect(counting_);
}

void QtEventLoop::CountTurns() const {
    if (counting_) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return;  // no application yet: nothing can turn
    counting_ = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                                 [this] { ++turns_; });
}

uint64_t QtEventLoop::Turns() const {
    CountTurns();
    return turns_;
}

int32_t QtEventLoop::NestedLoops() const {
    // exec() of the application is level 1; modal boxes and menus add theirs.
    int32_t levels = QThread::currentThread()->loopLevel();
    return std::max(levels - 1, 0) + runUntilDepth_;
}

bool QtEventLoop::RunUntil(const std::function<bool()>& done) {
    CountTurns();
    struct Depth {
        int32_t& n;
        explicit Depth(int32_t& d) : n(d) { ++n; }
        ~Depth() { --n; }
    } depth(runUntilDepth_);
    while (!done()) {
        ++turns_;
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
