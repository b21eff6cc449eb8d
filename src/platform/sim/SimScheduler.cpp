/*
 * Keeps pending callbacks in one map ordered by deadline then sequence number, with a token index
 * beside it for Cancel; every way of running the loop drains that map through RunOne, moving the
 * virtual clock to each deadline reached. The timers re-arm from inside their own ticks, and the
 * calendar helpers let LocalNow add virtual milliseconds to the start date.
 */
#include "platform/sim/SimScheduler.h"

#include <algorithm>
#include <cstdio>

#include "platform/ThreadedTimerBase.h"

namespace vz::sim {

namespace {

// Threaded timer on the virtual clock. The pending tick is one scheduler
// entry; a tick in progress blocks re-arming until its handler returns, as the
// real worker waits for the GUI thread before it waits again.
class SimThreadedTimer : public ThreadedTimerBase {
public:
    SimThreadedTimer(SimScheduler& s, ThreadedTimerKind kind) : ThreadedTimerBase(kind), s_(s) {}
    // Cancels a pending tick so the scheduler never calls into a destroyed timer.
    ~SimThreadedTimer() override { StopWait(); }

private:
    void StopWait() override {
        if (token_) s_.Cancel(token_);
        token_ = 0;
    }
    void StartWait() override {
        // Interval 0 spins on the real desktop; one virtual millisecond keeps
        // the simulated time moving.
        int64_t wait = std::max<int64_t>(Interval(), 1);
        token_ = s_.Schedule(s_.NowMs() + wait, [this] {
            // Cleared before RunTick, not after, so that if the tick leads to StartWait the new
            // token is kept and StopWait can still cancel it.
            token_ = 0;
            RunTick();
        });
    }

    SimScheduler& s_;
    TimerToken token_ = 0;
};

// Toolkit timer: fixed phase, missed ticks collapse, no re-entry.
class SimRepeatingTimer : public IRepeatingTimer {
public:
    explicit SimRepeatingTimer(SimScheduler& s) : s_(s) {}
    ~SimRepeatingTimer() override {
        *alive_ = false;
        Disarm();
    }
    void SetOnTimer(std::function<void()> handler) override { handler_ = std::move(handler); }
    void SetInterval(uint32_t ms) override {
        interval_ = ms;
        if (enabled_) Restart();
    }
    uint32_t Interval() const override { return interval_; }
    void SetEnabled(bool on) override {
        enabled_ = on;
        if (on)
            Restart();
        else
            Disarm();
    }
    bool Enabled() const override { return enabled_; }

private:
    int64_t Period() const { return std::max<int64_t>(interval_, 1); }
    void Disarm() {
        if (token_) s_.Cancel(token_);
        token_ = 0;
        restarted_ = false;
    }
    void Restart() {
        Disarm();
        // Inside the handler only the request is recorded; Tick then starts a fresh period when
        // the handler returns instead of keeping the old phase.
        if (inTick_) {
            restarted_ = true;  // the phase restarts when the handler returns
            return;
        }
        ScheduleAt(s_.NowMs() + Period());
    }
    void ScheduleAt(int64_t deadline) {
        deadline_ = deadline;
        token_ = s_.Schedule(deadline, [this] { Tick(); });
    }
    void Tick() {
        token_ = 0;
        inTick_ = true;
        auto alive = alive_;
        // The copy keeps the running function alive even if the handler replaces itself through
        // SetOnTimer.
        auto handler = handler_;
        if (handler) handler();
        if (!*alive) return;
        inTick_ = false;
        if (!enabled_ || token_) return;
        if (restarted_) {
            restarted_ = false;
            ScheduleAt(s_.NowMs() + Period());
            return;
        }
        int64_t next = deadline_ + Period();
        // Missed ticks collapse while the phase is kept: period 100, deadline 1000, clock at 1350
        // after the handler gives next 1100 plus ((1350 - 1100) / 100 + 1) * 100, so 1400; a next
        // equal to now also moves one period on.
        if (next <= s_.NowMs()) next += ((s_.NowMs() - next) / Period() + 1) * Period();
        ScheduleAt(next);
    }

    SimScheduler& s_;
    std::function<void()> handler_;
    uint32_t interval_ = 1000;
    bool enabled_ = false;
    bool inTick_ = false;
    bool restarted_ = false;
    int64_t deadline_ = 0;
    TimerToken token_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

SimScheduler::SimScheduler() = default;
SimScheduler::~SimScheduler() = default;

LocalDateTime SimScheduler::LocalNow() {
    return AddMilliseconds(start_, now_);
}

std::unique_ptr<IThreadedTimer> SimScheduler::CreateThreadedTimer(ThreadedTimerKind kind) {
    return std::make_unique<SimThreadedTimer>(*this, kind);
}

std::unique_ptr<IRepeatingTimer> SimScheduler::CreateRepeatingTimer() {
    return std::make_unique<SimRepeatingTimer>(*this);
}

TimerToken SimScheduler::Schedule(int64_t deadline, std::function<void()> fn) {
    // Tokens and sequence numbers share one counter starting at 1, so tokens are unique, 0 names
    // no entry, and equal deadlines run in arming order.
    TimerToken token = ++seq_;
    Key key{deadline, token};
    queue_.emplace(key, Entry{token, std::move(fn)});
    byToken_.emplace(token, key);
    return token;
}

TimerToken SimScheduler::CallAfter(uint32_t ms, std::function<void()> fn) {
    return Schedule(now_ + ms, std::move(fn));
}

// A token that already ran, was cancelled, or is 0 is ignored.
void SimScheduler::Cancel(TimerToken token) {
    auto it = byToken_.find(token);
    if (it == byToken_.end()) return;
    queue_.erase(it->second);
    byToken_.erase(it);
}

void SimScheduler::Post(std::function<void()> fn) {
    Schedule(now_, std::move(fn));
}

int64_t SimScheduler::NextDeadline() const {
    return queue_.empty() ? -1 : queue_.begin()->first.deadline;
}

bool SimScheduler::RunOne() {
    if (queue_.empty()) return false;
    auto it = queue_.begin();
    if (it->first.deadline > horizon_) return false;
    // A deadline already in the past never moves the clock backwards.
    now_ = std::max(now_, it->first.deadline);
    // The entry leaves both maps before it runs, so the callback may schedule or cancel anything,
    // its own token included.
    std::function<void()> fn = std::move(it->second.fn);
    byToken_.erase(it->second.token);
    queue_.erase(it);
    ++turns_;
    fn();
    return true;
}

bool SimScheduler::AdvanceTo(int64_t t) {
    // Entries that handlers schedule at or before t also run here; on Quit the clock stays at the
    // last entry run rather than t.
    t = std::min(t, horizon_);
    while (!quit_ && !queue_.empty() && queue_.begin()->first.deadline <= t) RunOne();
    if (quit_) return false;
    now_ = std::max(now_, t);
    return true;
}

int SimScheduler::Run() {
    while (!quit_ && RunOne()) {
    }
    if (!quit_ && horizon_ != INT64_MAX) now_ = std::max(now_, horizon_);
    return exitCode_;
}

void SimScheduler::Quit(int code) {
    if (!quit_) exitCode_ = code;
    quit_ = true;
}

bool SimScheduler::RunUntil(const std::function<bool()>& done) {
    ++nested_;
    // The guard decrements nested_ on every way out, exceptions included; done is tested before
    // each entry, so an already-true condition runs nothing.
    struct Leave {
        int32_t& n;
        ~Leave() { --n; }
    } leave{nested_};
    while (true) {
        if (done()) return true;
        if (quit_ || !RunOne()) return false;
    }
}

// --- calendar

namespace {

// Days since 1970-01-01 of a Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Counting years from March puts any leap day at the end of a year; the era division floors
    // for negative years. DaysFromCivil(1970, 1, 1) is 0.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    d = int32_t(doy - (153 * mp + 2) / 5 + 1);
    m = int32_t(mp < 10 ? mp + 3 : mp - 9);
    y = int32_t(yoe + era * 400 + (m <= 2));
}

int64_t FloorDiv(int64_t a, int64_t b) {
    // Rounds toward negative infinity: FloorDiv(-1, 86400000) is -1, where plain division gives 0.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

}  // namespace

LocalDateTime AddMilliseconds(const LocalDateTime& start, int64_t ms) {
    int64_t dayMs = 86400000;
    int64_t total = DaysFromCivil(start.year, start.month, start.day) * dayMs +
                    ((start.hour * 60 + start.minute) * 60 + start.second) * 1000ll +
                    start.millisecond + ms;
    // Flooring keeps rest in 0 to 86399999 even for negative totals. Start 2000-01-01 00:00 plus
    // 90061001 ms gives 2000-01-02 01:01:01.001.
    int64_t days = FloorDiv(total, dayMs);
    int64_t rest = total - days * dayMs;
    LocalDateTime out;
    CivilFromDays(days, out.year, out.month, out.day);
    out.hour = int32_t(rest / 3600000);
    out.minute = int32_t(rest / 60000 % 60);
    out.second = int32_t(rest / 1000 % 60);
    out.millisecond = int32_t(rest % 1000);
    out.dayOfWeek = DayOfWeek(out.year, out.month, out.day);
    return out;
}

bool ParseLocalDateTime(const std::string& text, LocalDateTime& out) {
    int y, mo, d, h, mi, s = 0, n = 0;
    char sep = 0;
    // The first %n records the length without seconds and the second overwrites it when they
    // parse; %n adds nothing to fields. Text ending in 12:30: leaves n short of the size and
    // fails.
    int fields = std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%n:%2d%n", &y, &mo, &d, &sep, &h,
                             &mi, &n, &s, &n);
    if (fields < 6 || (sep != 'T' && sep != ' ') || size_t(n) != text.size()) return false;
    // %2d accepts a sign, so negative values must be rejected here.
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0)
        return false;
    int32_t cy, cm, cd;
    // DaysFromCivil rolls a day past the month's end into the next month, so a round trip that
    // changes the date marks a day the month lacks.
    CivilFromDays(DaysFromCivil(y, mo, d), cy, cm, cd);
    if (cy != y || cm != mo || cd != d) return false;  // 2023-02-30 and the like
    out = LocalDateTime{y, mo, d, h, mi, s, 0, DayOfWeek(y, mo, d)};
    return true;
}

}  // namespace vz::sim
