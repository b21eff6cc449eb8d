#include "platform/qt/QtTimers.h"

#include <QTimer>
#include <sys/prctl.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/ThreadedTimerBase.h"
#include "platform/qt/QtLoop.h"

namespace vz::qt {

namespace {

using SteadyClock = std::chrono::steady_clock;

// What the worker and the GUI thread share. The GUI thread owns the timer
// object; the worker only ever touches this block, under its mutex.
struct WorkerState {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    bool armed = false;
    SteadyClock::time_point deadline;
    uint64_t generation = 0;  // bumped by every arm and disarm
    bool handedBack = true;   // the GUI thread finished the tick in flight
};

class QtThreadedTimer : public ThreadedTimerBase {
public:
    explicit QtThreadedTimer(ThreadedTimerKind kind) : ThreadedTimerBase(kind) {
        worker_ = std::thread(&QtThreadedTimer::Work, state_, Alive(), this);
    }
    ~QtThreadedTimer() override {
        {
            std::lock_guard lock(state_->mutex);
            state_->stop = true;
        }
        state_->wake.notify_all();
        worker_.join();
    }

private:
    void StopWait() override {
        std::lock_guard lock(state_->mutex);
        state_->armed = false;
        ++state_->generation;
    }
    void StartWait() override {
        bool waiting;
        {
            std::lock_guard lock(state_->mutex);
            state_->armed = true;
            state_->deadline = SteadyClock::now() + std::chrono::milliseconds(Interval());
            ++state_->generation;
            // While a tick is in flight the worker waits for its hand-back,
            // which wakes it once; waking it here too would cost a second
            // thread switch per tick for nothing.
            waiting = state_->handedBack;
        }
        if (waiting) state_->wake.notify_all();
    }

    // Worker thread.
    static void Work(std::shared_ptr<WorkerState> state, std::shared_ptr<const bool> alive,
                     QtThreadedTimer* self) {
        // The kernel may otherwise let a timed wait run 50 us past its
        // deadline to merge wake-ups; a frame clock wants its deadline.
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        std::unique_lock lock(state->mutex);
        while (!state->stop) {
            if (!state->armed) {
                state->wake.wait(lock);
                continue;
            }
            uint64_t generation = state->generation;
            auto deadline = state->deadline;
            if (SteadyClock::now() < deadline) {
                state->wake.wait_until(lock, deadline);
                continue;  // re-examine: woken early, re-armed or stopped
            }
            if (state->generation != generation) continue;
            state->armed = false;
            state->handedBack = false;
            PostToGui([state, alive, self, generation] {
                // alive is only read and written on the GUI thread.
                if (*alive) self->Tick(generation);
                {
                    std::lock_guard guard(state->mutex);
                    state->handedBack = true;
                }
                state->wake.notify_all();
            });
            state->wake.wait(lock, [&] { return state->handedBack || state->stop; });
        }
    }

    // GUI thread.
    void Tick(uint64_t generation) {
        {
            std::lock_guard lock(state_->mutex);
            // Disabled or re-armed since the worker fired: this tick is stale.
            if (state_->generation != generation) return;
        }
        RunTick();
    }

    std::shared_ptr<WorkerState> state_ = std::make_shared<WorkerState>();
    std::thread worker_;
};

// The window clock: Qt's timer keeps a fixed phase and collapses missed
// ticks; the flag keeps a nested loop inside the handler from re-entering it.
class QtRepeatingTimer : public IRepeatingTimer {
public:
    QtRepeatingTimer() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1000);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    ~QtRepeatingTimer() override { *alive_ = false; }
    void SetOnTimer(std::function<void()> handler) override { handler_ = std::move(handler); }
    void SetInterval(uint32_t ms) override {
        timer_.setInterval(int(std::min<uint32_t>(ms, 0x7FFFFFFF)));
        if (timer_.isActive()) timer_.start();
    }
    uint32_t Interval() const override { return uint32_t(timer_.interval()); }
    void SetEnabled(bool on) override {
        if (on)
            timer_.start();
        else
            timer_.stop();
    }
    bool Enabled() const override { return timer_.isActive(); }

private:
    void Tick() {
        if (inTick_) return;
        inTick_ = true;
        auto alive = alive_;
        auto handler = handler_;
        if (handler) handler();
        if (*alive) inTick_ = false;
    }
    QTimer timer_;
    std::function<void()> handler_;
    bool inTick_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

QtTimers::~QtTimers() {
    for (auto& [token, timer] : pending_) delete timer;
}

std::unique_ptr<IThreadedTimer> QtTimers::CreateThreadedTimer(ThreadedTimerKind kind) {
    return std::make_unique<QtThreadedTimer>(kind);
}

std::unique_ptr<IRepeatingTimer> QtTimers::CreateRepeatingTimer() {
    return std::make_unique<QtRepeatingTimer>();
}

TimerToken QtTimers::CallAfter(uint32_t ms, std::function<void()> fn) {
    TimerToken token = ++next_;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, [this, token, fn = std::move(fn)] {
        auto it = pending_.find(token);
        if (it == pending_.end()) return;
        it->second->deleteLater();
        pending_.erase(it);
        fn();
    });
    pending_[token] = timer;
    timer->start(int(std::min<uint32_t>(ms, 0x7FFFFFFF)));
    return token;
}

void QtTimers::Cancel(TimerToken token) {
    auto it = pending_.find(token);
    if (it == pending_.end()) return;
    it->second->stop();
    it->second->deleteLater();
    pending_.erase(it);
}

}  // namespace vz::qt
