// What this machine's scheduler allows a frame clock, with no player and no
// display around it: how late a thread waiting for a 10 ms deadline wakes,
// and what each wake-up costs in CPU. The second case adds the hand-over of
// each tick to another thread that runs it and hands it back, the way the
// player's frame clock gives its ticks to the GUI thread. The player's own
// figures (bench/player/frame_timing.sh) cannot be better than these.
//
// Counters: late_median_us, late_p99_us (how long after the deadline the
// tick ran) and cpu_us_per_tick (CPU of every thread involved, per tick).
#include <benchmark/benchmark.h>
#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr auto kPeriod = std::chrono::milliseconds(10);
constexpr int kTicks = 300;

double ProcessCpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

void Report(benchmark::State& state, std::vector<double> late, double cpu) {
    std::sort(late.begin(), late.end());
    state.counters["late_median_us"] = late[late.size() / 2];
    state.counters["late_p99_us"] = late[std::min(late.size() - 1, late.size() * 99 / 100)];
    state.counters["cpu_us_per_tick"] = cpu / double(late.size());
}

void BM_WaitForDeadline(benchmark::State& state) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<double> late;
    double cpu0 = ProcessCpuMicroseconds();
    for (auto _ : state) {
        for (int i = 0; i < kTicks; ++i) {
            auto deadline = SteadyClock::now() + kPeriod;
            std::unique_lock lock(mutex);
            while (SteadyClock::now() < deadline) wake.wait_until(lock, deadline);
            late.push_back(
                std::chrono::duration<double, std::micro>(SteadyClock::now() - deadline).count());
        }
    }
    Report(state, std::move(late), ProcessCpuMicroseconds() - cpu0);
}
BENCHMARK(BM_WaitForDeadline)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A worker waits for the deadline, hands the tick to the "GUI" thread and
// blocks until it is handed back; the next deadline counts from there.
void BM_DeadlineWithHandOver(benchmark::State& state) {
    std::mutex mutex;
    std::condition_variable wake;
    bool tickPending = false, handedBack = true, stop = false;
    SteadyClock::time_point deadline;
    std::vector<double> late;

    double cpu0 = ProcessCpuMicroseconds();
    std::thread worker([&] {
        prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        std::unique_lock lock(mutex);
        while (!stop) {
            if (SteadyClock::now() < deadline) {
                wake.wait_until(lock, deadline);
                continue;
            }
            tickPending = true;
            handedBack = false;
            wake.notify_all();
            wake.wait(lock, [&] { return handedBack || stop; });
        }
    });
    for (auto _ : state) {
        {
            std::lock_guard lock(mutex);
            deadline = SteadyClock::now() + kPeriod;
        }
        wake.notify_all();
        for (int i = 0; i < kTicks; ++i) {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return tickPending; });
            tickPending = false;
            auto now = SteadyClock::now();
            late.push_back(std::chrono::duration<double, std::micro>(now - deadline).count());
            deadline = now + kPeriod;
            handedBack = true;
            lock.unlock();
            wake.notify_all();
        }
    }
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    wake.notify_all();
    worker.join();
    Report(state, std::move(late), ProcessCpuMicroseconds() - cpu0);
}
BENCHMARK(BM_DeadlineWithHandOver)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
