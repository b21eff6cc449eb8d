#pragma once
// The GUI thread's loop and clock on the real desktop: Qt's event loop, a
// monotonic clock and the local calendar time.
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
    int Run() override;
    void Quit(int code = 0) override;
    bool QuitRequested() const override { return quit_; }
    bool RunUntil(const std::function<bool()>& done) override;
    void Post(std::function<void()> fn) override;
    void Sleep(uint32_t ms) override;

private:
    bool quit_ = false;
    int code_ = 0;
};

// Runs fn on the GUI thread from any thread, after the events already queued.
void PostToGui(std::function<void()> fn);

}  // namespace vz::qt
