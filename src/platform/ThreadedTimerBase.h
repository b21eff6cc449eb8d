#pragma once
// What both backends' threaded timers share: the interval, enabled and
// allow-zero properties with their rules (see Timers.h), when a wait may
// start, and the tick itself. A backend supplies the wait: a worker thread
// on the desktop, an entry on the virtual clock in the simulation.
#include <functional>
#include <memory>

#include "platform/Timers.h"

namespace vz {

class ThreadedTimerBase : public IThreadedTimer {
public:
    explicit ThreadedTimerBase(ThreadedTimerKind kind) : kind_(kind) {}
    ~ThreadedTimerBase() override { *alive_ = false; }

    void SetOnTimer(std::function<void()> handler) override { handler_ = std::move(handler); }
    void SetInterval(uint32_t ms) override;
    uint32_t Interval() const override { return interval_; }
    void SetEnabled(bool on) override;
    bool Enabled() const override { return enabled_; }
    void SetAllowZero(bool allow) override { allowZero_ = allow; }
    bool AllowZero() const override { return allowZero_; }

protected:
    // Waits one interval from now, then calls RunTick on the GUI thread.
    virtual void StartWait() = 0;
    // Forgets the wait in progress, if any; its tick must not run.
    virtual void StopWait() = 0;
    // The tick, once the wait is over: runs the handler unless the timer was
    // disabled meanwhile, then waits again. The handler may destroy the timer.
    void RunTick();

    // False once the timer is destroyed; for callbacks that may outlive it.
    std::shared_ptr<const bool> Alive() const { return alive_; }

private:
    void Arm();

    ThreadedTimerKind kind_;
    std::function<void()> handler_;
    uint32_t interval_ = 1000;
    bool enabled_ = false;
    bool allowZero_ = false;
    bool inTick_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vz
