#pragma once
// The simulated desktop's clock, timers and event loop on one virtual
// timeline. Nothing happens by itself: the runner (or a test) advances the
// time, and every timer due by then runs, in deadline order; equal deadlines
// run in the order they were armed. Handlers run at their deadline's virtual
// time, and a handler's own work takes no virtual time unless it sleeps or
// runs a nested loop.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Clock.h"
#include "platform/EventLoop.h"
#include "platform/Timers.h"

namespace vz::sim {

class SimScheduler : public IClock, public ITimers, public IEventLoop {
public:
    SimScheduler();
    ~SimScheduler() override;

    // --- IClock
    int64_t NowMs() override { return now_; }
    LocalDateTime LocalNow() override;
    // The local time at virtual time 0 (default 2000-01-01 00:00:00, a Saturday).
    void SetStartTime(const LocalDateTime& t) { start_ = t; }

    // --- ITimers
    std::unique_ptr<IThreadedTimer> CreateThreadedTimer(ThreadedTimerKind kind) override;
    std::unique_ptr<IRepeatingTimer> CreateRepeatingTimer() override;
    TimerToken CallAfter(uint32_t ms, std::function<void()> fn) override;
    void Cancel(TimerToken token) override;

    // --- IEventLoop. Nested and outer runs never pass the horizon.
    int Run() override;
    void Quit(int code = 0) override;
    bool QuitRequested() const override { return quit_; }
    bool RunUntil(const std::function<bool()>& done) override;
    void Post(std::function<void()> fn) override;
    void Sleep(uint32_t ms) override { now_ += ms; }
    // Every entry run counts as a turn of the loop.
    uint64_t Turns() const override { return turns_; }
    // RunUntil calls on the stack (the simulated boxes and menus answer at once).
    int32_t NestedLoops() const override { return nested_; }

    // --- the runner's controls
    // Runs everything due up to time t (also what handlers schedule meanwhile),
    // then sets the clock to t. Stops early on Quit. Returns false then.
    bool AdvanceTo(int64_t t);
    bool AdvanceBy(int64_t ms) { return AdvanceTo(now_ + ms); }
    // Runs the earliest entry due by the horizon; false when there is none.
    bool RunOne();
    // The latest time runs may reach (default: unbounded).
    void SetHorizon(int64_t t) { horizon_ = t; }
    int64_t Horizon() const { return horizon_; }
    // Deadline of the earliest pending entry; -1 when none.
    int64_t NextDeadline() const;
    size_t PendingCount() const { return queue_.size(); }
    int ExitCode() const { return exitCode_; }

    // Used by the timer objects.
    TimerToken Schedule(int64_t deadline, std::function<void()> fn);

private:
    struct Key {
        int64_t deadline;
        uint64_t seq;
        bool operator<(const Key& o) const {
            return deadline != o.deadline ? deadline < o.deadline : seq < o.seq;
        }
    };
    struct Entry {
        TimerToken token;
        std::function<void()> fn;
    };
    int64_t now_ = 0;
    int64_t horizon_ = INT64_MAX;
    uint64_t seq_ = 0;
    std::map<Key, Entry> queue_;
    std::unordered_map<TimerToken, Key> byToken_;
    LocalDateTime start_;
    bool quit_ = false;
    int exitCode_ = 0;
    uint64_t turns_ = 0;
    int32_t nested_ = 0;
};

// Local time t milliseconds after start (Gregorian calendar, no time zones).
LocalDateTime AddMilliseconds(const LocalDateTime& start, int64_t ms);
// Reads "YYYY-MM-DDTHH:MM[:SS]" (a space may replace the T); false when malformed.
bool ParseLocalDateTime(const std::string& text, LocalDateTime& out);

}  // namespace vz::sim
