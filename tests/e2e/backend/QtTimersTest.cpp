// Threaded and repeating timers on the real clock: ticks on the GUI thread,
// the next wait measured from the end of the handler, no re-entry, and safe
// destruction from inside a tick.
#include <gtest/gtest.h>

#include <QThread>
#include <chrono>
#include <thread>

#include "QtTestSupport.h"
#include "platform/qt/QtPlatform.h"

namespace vz::qt {
namespace {

using test::Pump;
using test::WaitFor;

class QtTimersTest : public testing::Test {
protected:
    QtPlatform desktop;
    Platform& p = desktop.Get();
};

TEST_F(QtTimersTest, ThreadedTickRunsOnTheGuiThreadAndWaitsFromTheHandlersEnd) {
    auto timer = p.timers->CreateThreadedTimer(ThreadedTimerKind::Plain);
    std::vector<int64_t> starts, ends;
    bool onGui = true;
    timer->SetOnTimer([&] {
        onGui = onGui && QThread::currentThread() == qApp->thread();
        starts.push_back(p.clock->NowMs());
        std::this_thread::sleep_for(std::chrono::milliseconds(15));  // a slow frame step
        ends.push_back(p.clock->NowMs());
        if (starts.size() == 4) timer->SetEnabled(false);
    });
    timer->SetInterval(20);
    int64_t enabledAt = p.clock->NowMs();
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return starts.size() == 4; }));
    Pump(100);
    EXPECT_EQ(starts.size(), 4u);  // disabled inside its own handler: no more ticks
    EXPECT_TRUE(onGui);
    EXPECT_GE(starts[0] - enabledAt, 20);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - ends[i - 1], 20) << i;
}

TEST_F(QtTimersTest, IntervalChangesFollowTheTimerKind) {
    auto plain = p.timers->CreateThreadedTimer(ThreadedTimerKind::Plain);
    auto mixer = p.timers->CreateThreadedTimer(ThreadedTimerKind::Mixer);
    EXPECT_EQ(plain->Interval(), 1000u);
    EXPECT_FALSE(plain->Enabled());
    plain->SetEnabled(true);
    plain->SetInterval(500);
    EXPECT_TRUE(plain->Enabled());  // a plain timer keeps its state
    mixer->SetEnabled(true);
    mixer->SetInterval(100000);
    EXPECT_FALSE(mixer->Enabled());  // a mixer timer is left disabled...
    EXPECT_EQ(mixer->Interval(), 0xFFFFu);  // ...with a 16-bit interval
}

TEST_F(QtTimersTest, IntervalZeroRunsOnlyWhenAllowed) {
    auto timer = p.timers->CreateThreadedTimer(ThreadedTimerKind::Plain);
    int ticks = 0;
    timer->SetOnTimer([&] { ++ticks; });
    timer->SetInterval(0);
    timer->SetEnabled(true);
    Pump(50);
    EXPECT_EQ(ticks, 0);
    timer->SetAllowZero(true);
    timer->SetEnabled(true);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 20; }));
}

TEST_F(QtTimersTest, DestroyingATimerInsideItsTickOrWhileItWaitsIsSafe) {
    auto timer = p.timers->CreateThreadedTimer(ThreadedTimerKind::Plain);
    int ticks = 0;
    timer->SetOnTimer([&] {
        ++ticks;
        timer.reset();
    });
    timer->SetInterval(5);
    timer->SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return !timer; }));
    Pump(50);
    EXPECT_EQ(ticks, 1);

    // Destroyed while its worker waits on a deadline, and right after firing.
    for (int i = 0; i < 20; ++i) {
        auto t = p.timers->CreateThreadedTimer(ThreadedTimerKind::Plain);
        t->SetOnTimer([] {});
        t->SetInterval(uint32_t(i % 3));
        t->SetAllowZero(true);
        t->SetEnabled(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Pump(20);  // stale hand-overs of the destroyed timers run as no-ops
}

TEST_F(QtTimersTest, ReEnablingRestartsTheWaitAndStaleTicksAreDropped) {
    auto timer = p.timers->CreateThreadedTimer(ThreadedTimerKind::Plain);
    int ticks = 0;
    timer->SetOnTimer([&] { ++ticks; });
    timer->SetInterval(300);
    timer->SetEnabled(true);
    // Keep restarting the wait before it ends: no tick may come. (Should the
    // machine stall a restart past the interval, a tick is right.)
    auto last = std::chrono::steady_clock::now();
    bool stalled = false;
    for (int i = 0; i < 6; ++i) {
        Pump(30);
        auto now = std::chrono::steady_clock::now();
        stalled = stalled || now - last >= std::chrono::milliseconds(300);
        timer->SetEnabled(true);
        last = now;
    }
    EXPECT_TRUE(stalled || ticks == 0) << ticks;
    EXPECT_TRUE(WaitFor([&] { return ticks >= 1; }, 2000));
}

TEST_F(QtTimersTest, RepeatingTimerDoesNotReenterFromANestedLoop) {
    auto timer = p.timers->CreateRepeatingTimer();
    int depth = 0, maxDepth = 0, ticks = 0;
    timer->SetOnTimer([&] {
        ++ticks;
        maxDepth = std::max(maxDepth, ++depth);
        if (ticks == 1) Pump(80);  // a modal wait inside the tick
        --depth;
    });
    timer->SetInterval(10);
    timer->SetEnabled(true);
    EXPECT_TRUE(WaitFor([&] { return ticks >= 3; }));
    EXPECT_EQ(maxDepth, 1);
    timer->SetEnabled(false);
}

TEST_F(QtTimersTest, CallAfterRunsOnceAndCancelStopsIt) {
    int a = 0, b = 0;
    p.timers->CallAfter(10, [&] { ++a; });
    TimerToken cancelled = p.timers->CallAfter(10, [&] { ++b; });
    p.timers->Cancel(cancelled);
    Pump(100);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(QtTimersTest, NestedRunUntilAndQuit) {
    bool flag = false;
    p.loop->Post([&] { flag = true; });
    EXPECT_TRUE(p.loop->RunUntil([&] { return flag; }));
    // The clock never goes back and the calendar looks like today.
    int64_t a = p.clock->NowMs();
    LocalDateTime now = p.clock->LocalNow();
    EXPECT_GE(p.clock->NowMs(), a);
    EXPECT_GE(now.year, 2020);
    EXPECT_GE(now.dayOfWeek, 1);
    EXPECT_LE(now.dayOfWeek, 7);
}

}  // namespace
}  // namespace vz::qt
