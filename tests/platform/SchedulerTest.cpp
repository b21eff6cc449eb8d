/*
 * Tests the simulated scheduler's virtual clock. Covered are threaded timers of Plain and Mixer
 * kind, repeating timers, one-shot callbacks, posted tasks, nested loops, quitting, a run horizon
 * and local date arithmetic. Time moves only through AdvanceTo, AdvanceBy, Run and RunUntil. A
 * handler's Sleep also advances the virtual clock, which is how the tests model handlers that take
 * time. Expected tick lists hold the virtual milliseconds read at the start of each handler.
 */
#include "platform/sim/SimScheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz::sim {
namespace {

using Times = std::vector<int64_t>;

TEST(SimScheduler, ThreadedTimerWaitsAFullIntervalAfterEachHandler) {
    SimScheduler s;
    auto timer = s.CreateThreadedTimer(ThreadedTimerKind::Plain);
    Times ticks;
    timer->SetOnTimer([&] {
        ticks.push_back(s.NowMs());
        s.Sleep(30);  // the handler keeps the GUI thread busy
    });
    timer->SetInterval(100);
    EXPECT_FALSE(timer->Enabled());  // setting the interval keeps it disabled
    s.AdvanceTo(50);
    timer->SetEnabled(true);  // measured from here
    s.AdvanceTo(500);
    // Enabled at 50, the first tick comes at 150 and its handler sleeps until 180. A full 100 ms
    // later comes 280, ending at 310, then 410, ending at 440. The next tick would be 540, past
    // 500.
    EXPECT_EQ(ticks, (Times{150, 280, 410}));
}

TEST(SimScheduler, FrameStepPatternRestartsTheWaitWithTheNewInterval) {
    // The frame player disables the clock, sets the next frame's duration and
    // enables it again inside the tick.
    SimScheduler s;
    auto timer = s.CreateThreadedTimer(ThreadedTimerKind::Plain);
    const uint32_t durations[] = {30, 70, 20};
    size_t frame = 0;
    Times ticks;
    timer->SetOnTimer([&] {
        ticks.push_back(s.NowMs());
        timer->SetEnabled(false);
        if (frame < 3) {
            timer->SetInterval(durations[frame++]);
            timer->SetEnabled(true);
        }
    });
    timer->SetInterval(1);
    timer->SetEnabled(true);
    s.AdvanceTo(1000);
    // The tick at 1 sets 30, giving 31; then 70 gives 101; then 20 gives 121. At 121 frame is
    // already 3, so the timer stays disabled.
    EXPECT_EQ(ticks, (Times{1, 31, 101, 121}));
    EXPECT_FALSE(timer->Enabled());
}

TEST(SimScheduler, IntervalRulesDifferBetweenPlainAndMixerTimers) {
    SimScheduler s;
    auto plain = s.CreateThreadedTimer(ThreadedTimerKind::Plain);
    auto mixer = s.CreateThreadedTimer(ThreadedTimerKind::Mixer);
    int plainTicks = 0, mixerTicks = 0;
    plain->SetOnTimer([&] { ++plainTicks; });
    mixer->SetOnTimer([&] { ++mixerTicks; });
    // A new plain timer starts with a 1000 ms interval.
    EXPECT_EQ(plain->Interval(), 1000u);

    plain->SetEnabled(true);
    plain->SetInterval(100);  // restores the enabled state
    EXPECT_TRUE(plain->Enabled());
    mixer->SetEnabled(true);
    mixer->SetInterval(100);  // leaves the mixer timer disabled
    EXPECT_FALSE(mixer->Enabled());
    mixer->SetInterval(70000);
    // Mixer intervals are clamped to 65535 ms.
    EXPECT_EQ(mixer->Interval(), 65535u);
    s.AdvanceTo(1000);
    // The plain timer, enabled from time 0 at 100 ms, ticks at 100 through 1000: ten times. The
    // mixer timer was disabled by SetInterval, so it never ticks.
    EXPECT_EQ(plainTicks, 10);
    EXPECT_EQ(mixerTicks, 0);

    // Interval 0: the plain timer runs only with AllowZero, the mixer never.
    plain->SetInterval(0);
    mixer->SetInterval(0);
    mixer->SetEnabled(true);
    plainTicks = 0;
    s.AdvanceTo(2000);
    EXPECT_EQ(plainTicks, 0);
    EXPECT_EQ(mixerTicks, 0);
    // With interval 0 the plain timer still reports enabled but does not fire. It fires only once
    // AllowZero is set and the timer is enabled again.
    EXPECT_TRUE(plain->Enabled());
    plain->SetAllowZero(true);
    plain->SetEnabled(true);
    s.AdvanceTo(2010);
    EXPECT_GT(plainTicks, 0);
    EXPECT_EQ(mixerTicks, 0);
}

TEST(SimScheduler, TimerNeverReentersItsHandlerButOthersRunInNestedLoops) {
    SimScheduler s;
    auto frame = s.CreateThreadedTimer(ThreadedTimerKind::Plain);
    auto clock100 = s.CreateRepeatingTimer();
    Times frameTicks, clockTicks;
    bool nested = false;
    frame->SetOnTimer([&] {
        frameTicks.push_back(s.NowMs());
        if (frameTicks.size() == 1) {
            // A script in the tick waits 500 ms with the loop running (HTTP).
            int64_t until = s.NowMs() + 500;
            s.CallAfter(500, [] {});
            // The empty CallAfter puts an event at the end of the wait. RunUntil then returns true
            // once the predicate holds at 600.
            nested = s.RunUntil([&] { return s.NowMs() >= until; });
        }
    });
    clock100->SetOnTimer([&] { clockTicks.push_back(s.NowMs()); });
    frame->SetInterval(100);
    frame->SetEnabled(true);
    clock100->SetInterval(100);
    clock100->SetEnabled(true);
    s.AdvanceTo(800);
    EXPECT_TRUE(nested);
    // The frame clock waits a full interval after its long tick ended at 600.
    EXPECT_EQ(frameTicks, (Times{100, 700, 800}));
    // The repeating clock keeps its 100 ms grid through the nested loop, firing at 200 to 600
    // inside the frame tick.
    EXPECT_EQ(clockTicks, (Times{100, 200, 300, 400, 500, 600, 700, 800}));
}

TEST(SimScheduler, RepeatingTimerKeepsItsPhaseAndCollapsesMissedTicks) {
    SimScheduler s;
    auto timer = s.CreateRepeatingTimer();
    Times ticks;
    bool slow = true;
    timer->SetOnTimer([&] {
        ticks.push_back(s.NowMs());
        if (slow) s.Sleep(250);
        slow = false;
    });
    timer->SetInterval(100);
    timer->SetEnabled(true);
    s.AdvanceTo(600);
    // The tick at 100 sleeps until 350, so the deadlines at 200 and 300 pass unrun and collapse to
    // nothing. Ticks stay on the 100 ms grid: 400, 500, 600.
    EXPECT_EQ(ticks, (Times{100, 400, 500, 600}));

    // Enabling again restarts the phase from now.
    s.AdvanceTo(630);
    timer->SetEnabled(true);
    ticks.clear();
    s.AdvanceTo(900);
    // Re-enabled at 630, the timer ticks at 730 and 830; the next, 930, falls past 900.
    EXPECT_EQ(ticks, (Times{730, 830}));
}

TEST(SimScheduler, EqualDeadlinesRunInTheOrderTheyWereArmed) {
    SimScheduler s;
    auto a = s.CreateThreadedTimer(ThreadedTimerKind::Plain);
    auto b = s.CreateThreadedTimer(ThreadedTimerKind::Plain);
    std::string order;
    a->SetOnTimer([&] { order += 'a'; });
    b->SetOnTimer([&] { order += 'b'; });
    a->SetInterval(50);
    b->SetInterval(50);
    a->SetEnabled(true);
    b->SetEnabled(true);
    s.CallAfter(50, [&] { order += 'c'; });
    s.AdvanceTo(50);
    // a, b and the one-shot callback all fall due at 50 and run in the order they were armed.
    EXPECT_EQ(order, "abc");
    // Re-arming b first puts it first.
    b->SetEnabled(true);
    a->SetEnabled(true);
    order.clear();
    s.AdvanceTo(100);
    // Both were due again at 100; the order of SetEnabled calls decides which runs first.
    EXPECT_EQ(order, "ba");
}

TEST(SimScheduler, TimerMayBeDestroyedInsideItsOwnHandler) {
    SimScheduler s;
    auto timer = s.CreateThreadedTimer(ThreadedTimerKind::Plain);
    auto repeating = s.CreateRepeatingTimer();
    int ticks = 0;
    timer->SetOnTimer([&] {
        ++ticks;
        timer.reset();
    });
    repeating->SetOnTimer([&] {
        ++ticks;
        repeating.reset();
    });
    timer->SetInterval(10);
    timer->SetEnabled(true);
    repeating->SetInterval(10);
    repeating->SetEnabled(true);
    s.AdvanceTo(100);
    // Each handler ran once and destroyed its own timer, and no scheduled entry remains.
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(s.PendingCount(), 0u);
}

TEST(SimScheduler, CallAfterCancelPostAndQuit) {
    SimScheduler s;
    std::string order;
    TimerToken late = s.CallAfter(20, [&] { order += 'x'; });
    s.CallAfter(10, [&] {
        order += '1';
        s.Post([&] { order += '2'; });
    });
    s.CallAfter(10, [&] { order += '3'; });
    s.Cancel(late);
    s.Cancel(late);  // cancelling twice is harmless
    s.AdvanceTo(100);
    // x is cancelled. At 10 the two callbacks run in arming order, '1' then '3'. The task posted
    // by '1' runs after both, giving "132".
    EXPECT_EQ(order, "132");
    EXPECT_EQ(s.NowMs(), 100);

    s.CallAfter(5, [&] { s.Quit(3); });
    s.CallAfter(6, [&] { order += 'z'; });
    // Run returns the code passed to Quit, and 'z', due one millisecond later, never runs.
    EXPECT_EQ(s.Run(), 3);
    EXPECT_EQ(order.back(), '2');  // nothing after the quit
    // Once quit, AdvanceBy and RunUntil both report false.
    EXPECT_FALSE(s.AdvanceBy(10));
    EXPECT_FALSE(s.RunUntil([] { return false; }));
}

TEST(SimScheduler, RunStopsAtTheHorizonAndNestedWaitsGiveUpThere) {
    SimScheduler s;
    s.SetHorizon(250);
    auto timer = s.CreateRepeatingTimer();
    int ticks = 0;
    timer->SetOnTimer([&] { ++ticks; });
    timer->SetInterval(100);
    timer->SetEnabled(true);
    // Ticks come at 100 and 200. The horizon at 250 ends RunUntil with false before the tick at
    // 300.
    EXPECT_FALSE(s.RunUntil([] { return false; }));  // would otherwise never return
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(s.Run(), 0);
    // Run returns 0 at the horizon, and the clock rests exactly there.
    EXPECT_EQ(s.NowMs(), 250);
}

TEST(SimScheduler, LocalTimeFollowsTheVirtualClock) {
    SimScheduler s;
    LocalDateTime start;
    ASSERT_TRUE(ParseLocalDateTime("2024-02-28T23:59:59", start));
    // Days of the week count Sunday as 1, so Wednesday is 4 and Thursday 5.
    EXPECT_EQ(start.dayOfWeek, 4);  // a Wednesday
    s.SetStartTime(start);
    s.AdvanceTo(2500);
    LocalDateTime now = s.LocalNow();
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.month, 2);
    // 2024 is a leap year, so 23:59:59 plus 2500 ms gives 29 February 00:00:01.500.
    EXPECT_EQ(now.day, 29);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.minute, 0);
    EXPECT_EQ(now.second, 1);
    EXPECT_EQ(now.millisecond, 500);
    EXPECT_EQ(now.dayOfWeek, 5);

    // The 366 days include 29 February 2024, so the result lands on 28 February 2025.
    LocalDateTime later = AddMilliseconds(start, int64_t(366) * 86400000);
    EXPECT_EQ(later.year, 2025);
    EXPECT_EQ(later.month, 2);
    EXPECT_EQ(later.day, 28);

    LocalDateTime d;
    // Seconds are optional and a space may separate date and time. 31 December 1999 was a Friday,
    // day 6.
    EXPECT_TRUE(ParseLocalDateTime("1999-12-31 08:05", d));
    EXPECT_EQ(d.second, 0);
    EXPECT_EQ(d.dayOfWeek, 6);
    // These are rejected: empty input, 30 February, month 13, hour 24, a date with no time, a
    // trailing zone letter and an unknown separator.
    for (const char* bad : {"", "2024-02-30T10:00", "2023-13-01T00:00", "2024-01-01T24:00",
                            "2024-01-01", "2024-01-01T10:00:00Z", "2024-01-01X10:00"})
        EXPECT_FALSE(ParseLocalDateTime(bad, d)) << bad;
}

}  // namespace
}  // namespace vz::sim
