#pragma once
// Timers on the real desktop. Threaded timers have a worker thread that waits
// on a steady-clock deadline and hands the tick to the GUI thread, blocking
// until the handler has returned; the next wait starts from there. This keeps
// frame steps within a fraction of a millisecond of their deadline, which a
// repeating toolkit timer does not. Repeating timers and CallAfter are Qt
// timers.
#include <map>

#include "platform/Timers.h"

class QTimer;

namespace vz::qt {

class QtTimers : public ITimers {
public:
    ~QtTimers() override;
    std::unique_ptr<IThreadedTimer> CreateThreadedTimer(ThreadedTimerKind kind) override;
    std::unique_ptr<IRepeatingTimer> CreateRepeatingTimer() override;
    TimerToken CallAfter(uint32_t ms, std::function<void()> fn) override;
    void Cancel(TimerToken token) override;

private:
    TimerToken next_ = 0;
    std::map<TimerToken, QTimer*> pending_;
};

}  // namespace vz::qt
