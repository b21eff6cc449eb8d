#pragma once
// Timers. Every tick runs on the GUI thread.
//
// Threaded timers drive the frame clock and the mixer: a worker waits for the
// interval and hands the tick to the GUI thread, blocking until the handler
// has returned; it then waits the full interval again, so the next tick is
// measured from the end of the handler. Enabling a timer (also when it is
// already enabled, and from inside its own handler) restarts the wait from
// that moment. A timer never ticks again while its own handler runs, not even
// from a nested event loop inside it. The two kinds differ:
//
//                        Plain (frame clock)              Mixer
//   interval range       32-bit                           16-bit (clamped)
//   SetInterval          disables, stores, restores the   disables and leaves
//                        previous enabled state           the timer disabled
//   interval 0           starts only with AllowZero       never starts
//
// A repeating timer is an ordinary toolkit timer (the 100 ms window clock):
// ticks at start + k * interval; ticks missed while the GUI thread was busy
// collapse into one, and it does not re-enter its handler either.
#include <cstdint>
#include <functional>
#include <memory>

namespace vz {

enum class ThreadedTimerKind : uint8_t { Plain, Mixer };

class IThreadedTimer {
public:
    virtual ~IThreadedTimer() = default;
    virtual void SetOnTimer(std::function<void()> handler) = 0;
    virtual void SetInterval(uint32_t ms) = 0;
    virtual uint32_t Interval() const = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual bool Enabled() const = 0;
    // Plain timers only: whether interval 0 may run (ticking as fast as it can).
    virtual void SetAllowZero(bool allow) = 0;
    virtual bool AllowZero() const = 0;
};

class IRepeatingTimer {
public:
    virtual ~IRepeatingTimer() = default;
    virtual void SetOnTimer(std::function<void()> handler) = 0;
    // Takes effect from now: the next tick comes one interval later.
    virtual void SetInterval(uint32_t ms) = 0;
    virtual uint32_t Interval() const = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual bool Enabled() const = 0;
};

using TimerToken = uint64_t;  // 0 is no timer

class ITimers {
public:
    virtual ~ITimers() = default;
    // Threaded timers start disabled with interval 1000 ms.
    virtual std::unique_ptr<IThreadedTimer> CreateThreadedTimer(ThreadedTimerKind kind) = 0;
    // Repeating timers start disabled with interval 1000 ms.
    virtual std::unique_ptr<IRepeatingTimer> CreateRepeatingTimer() = 0;
    // Runs fn once, ms from now (0: as soon as the loop is free).
    virtual TimerToken CallAfter(uint32_t ms, std::function<void()> fn) = 0;
    // Cancels a pending CallAfter; nothing when it already ran.
    virtual void Cancel(TimerToken token) = 0;
};

}  // namespace vz
