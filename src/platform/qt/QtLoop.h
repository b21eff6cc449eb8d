#pragma once
// The GUI thread's loop and clock on the real desktop: Qt's event loop, a
// monotonic clock and the local calendar time.
#include <QMetaObject>
#include <cstdint>

#include "platform/Clock.h"
#include "platform/EventLoop.h"

namespace vz::qt {

class QtClock : public IClock {
public:
    int64_t NowMs() override;
    LocalDateTime LocalNow() override;
};

class QtEventLoop : public IEventLoop {
public:
    QtEventLoop() = default;
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;
    int Run() override;
    void Quit(int code = 0) override;
    bool QuitRequested() const override { return quit_; }
    bool RunUntil(const std::function<bool()>& done) override;
    void Post(std::function<void()> fn) override;
    void Sleep(uint32_t ms) override;
    // Every time any Qt loop of the GUI thread (a modal box's too) is about
    // to wait for events.
    uint64_t Turns() const override;
    int32_t NestedLoops() const override;

private:
    void CountTurns() const;

    // The dispatcher outlives the loop object: the count is cut off with it.
    mutable QMetaObject::Connection counting_;
    mutable uint64_t turns_ = 0;
    int32_t runUntilDepth_ = 0;
    bool quit_ = false;
    int code_ = 0;
};

// Runs fn on the GUI thread from any thread, after the events already queued.
void PostToGui(std::function<void()> fn);

}  // namespace vz::qt
