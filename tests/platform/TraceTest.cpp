/*
 * These tests cover the trace of the simulated desktop and its random generator. TraceWriter gets
 * its time from a function it is given. It writes each event as one compact JSON line, with "t"
 * and "ev" first, and turns text bytes into code points. RunScenario drives a window, two timers,
 * the shell and the random generator up to 2000 ms and returns the kept lines. Running it twice
 * with one seed must give identical traces, and a different seed a different one. SplitMixRandom
 * is checked against a fixed sequence and for the range of Below.
 */
#include "platform/sim/TraceWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"

namespace vz::sim {
namespace {

TEST(TraceWriter, WritesOneCompactObjectPerLineWithTimeAndEventFirst) {
    int64_t now = 42;
    // The lambda captures now by reference, so changing now moves the "t" of later events.
    TraceWriter trace([&] { return now; });
    std::ostringstream out;
    trace.SetOutput(&out);
    // Fields keep the order given ("y" before "x") and are not sorted.
    trace.Emit("move", {{"y", -2}, {"x", 1}});
    now = 43;
    trace.Emit("hide");
    // Fields named "t" or "ev" are dropped, so a caller cannot overwrite the time or the event
    // name. Only "ok" remains.
    trace.Emit("odd", {{"t", 99}, {"ev", "x"}, {"ok", true}});  // reserved keys stay ours
    EXPECT_EQ(out.str(),
              "{\"t\":42,\"ev\":\"move\",\"y\":-2,\"x\":1}\n"
              "{\"t\":43,\"ev\":\"hide\"}\n"
              "{\"t\":43,\"ev\":\"odd\",\"ok\":true}\n");
}

TEST(TraceWriter, EightBitTextsSurviveAsCodePoints) {
    TraceWriter trace([] { return 0; });
    trace.KeepLines(true);
    // Bytes of the package code page, including ones that are not UTF-8.
    trace.Emit("message", {{"text", std::string("Caf\xE9 \"1\"\x01\xFF")},
                           {"list", {std::string("\x80"), 3}}});
    ASSERT_EQ(trace.Lines().size(), 1u);
    EXPECT_EQ(trace.Lines()[0],
              "{\"t\":0,\"ev\":\"message\",\"text\":\"Caf\xC3\xA9 \\\"1\\\"\\u0001\xC3\xBF\","
              "\"list\":[\"\xC2\x80\",3]}");
    // Reading the line back gives the code points of the original bytes.
    auto back = nlohmann::json::parse(trace.Lines()[0]);
    // Reading the line back gives the UTF-8 form of those code points, not the original bytes.
    EXPECT_EQ(back["text"].get<std::string>(), "Caf\xC3\xA9 \"1\"\x01\xC3\xBF");
}

// A little of everything the simulated desktop records, driven by the
// random generator and the timers.
std::vector<std::string> RunScenario(uint64_t seed) {
    SimOptions options;
    // The root lies under the build directory, so files the run may write stay out of the sources.
    options.root = VZ_BINARY_DIR "/trace-test";
    options.seed = seed;
    SimPlatform sim(options);
    sim.Trace().KeepLines(true);
    Platform& p = sim.Get();
    sim.Desktop().LoadWindowsJson(R"([{"title": "Editor", "rect": [0, 0, 400, 300]}])");
    auto win = p.windows->CreateWindow({"character"});
    win->Resize(32, 32);
    win->Show();
    auto frames = p.timers->CreateThreadedTimer(ThreadedTimerKind::Plain);
    auto clock100 = p.timers->CreateRepeatingTimer();
    int step = 0;
    // The timer turns itself off while its handler runs and is turned on again with a new interval
    // of 10 to 100 ms. After 20 steps it stays off.
    frames->SetOnTimer([&] {
        frames->SetEnabled(false);
        Rect screen = p.desktop->Screen();
        // Subtracting the window's 32 pixels keeps the random position inside the screen.
        win->Move(p.random->Below(screen.Width() - 32), p.random->Below(screen.Height() - 32));
        win->SetRegion(Region::FromSpans({{0, int32_t(p.random->Below(32)) + 1, step % 32}}));
        frames->SetInterval(10 * (1 + p.random->Below(10)));
        if (++step < 20) frames->SetEnabled(true);
    });
    clock100->SetOnTimer([&] {
        // About one tick in three opens the shell, which adds a random-driven event to the trace.
        if (p.random->Below(3) == 0) p.shell->Open("http://example.org/", "");
    });
    frames->SetInterval(1);
    frames->SetEnabled(true);
    clock100->SetInterval(100);
    clock100->SetEnabled(true);
    // Every timer fires up to this time, so the returned lines are complete.
    sim.Clock().AdvanceTo(2000);
    return sim.Trace().Lines();
}

TEST(TraceWriter, SameSeedSameTraceByteForByte) {
    std::vector<std::string> a = RunScenario(7), b = RunScenario(7), c = RunScenario(8);
    // More than 40 lines ensures the comparison covers a real run and not an almost empty trace.
    ASSERT_GT(a.size(), 40u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(SplitMixRandom, FixedSequenceAndRanges) {
    // SplitMix64 from seed 0: 0xe220a8397b1dcdaf, 0x6e789e6aa1b965f4, ...
    SplitMixRandom r(0);
    // Next returns the upper 32 bits of each 64-bit output listed above.
    EXPECT_EQ(r.Next(), 0xE220A839u);
    EXPECT_EQ(r.Next(), 0x6E789E6Au);
    // Reseeding restarts the sequence from its first value.
    r.Seed(0);
    EXPECT_EQ(r.Next(), 0xE220A839u);

    SplitMixRandom g(12345);
    int seen[5] = {};
    for (int i = 0; i < 5000; ++i) {
        int32_t v = g.Below(5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        ++seen[v];
    }
    // With 5000 draws over 5 values each value expects about 1000 hits, so 800 is a loose lower
    // bound.
    for (int n : seen) EXPECT_GT(n, 800);  // every value comes up
    // Limits of 1 or below, zero and negatives included, yield 0.
    EXPECT_EQ(g.Below(0), 0);
    EXPECT_EQ(g.Below(-7), 0);
    EXPECT_EQ(g.Below(1), 0);
}

}  // namespace
}  // namespace vz::sim
