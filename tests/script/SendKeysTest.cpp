// Key texts, clicks and pointer glides as the synthetic input receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"
#include "script/SendKeys.h"

namespace vz {
namespace {

using Event = sim::SimInput::Event;

// The key events as "+vk/scan" (down) and "-vk/scan" (up).
std::vector<std::string> Keys(const sim::SimInput& input) {
    std::vector<std::string> out;
    for (const Event& e : input.History()) {
        if (e.kind == Event::KeyDown || e.kind == Event::KeyUp)
            out.push_back((e.kind == Event::KeyDown ? "+" : "-") + std::to_string(e.a) + "/" +
                          std::to_string(e.b));
    }
    return out;
}

std::string Codes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(char(uint8_t(b)));
    return s;
}

TEST(SendKeys, EachRangeOfCodesBecomesItsKeys) {
    struct Case {
        const char* name;
        std::string codes;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        // Shift held by the text: no second Shift for the capital letter.
        {"held shift", Codes({250, 65, 251}), {"+16/42", "+65/30", "-65/30", "-16/42"}},
        // Below the character range a code is its own virtual key.
        {"virtual key", Codes({98}), {"+98/0", "-98/0"}},
        {"enter", Codes({13}), {"+13/28", "-13/28"}},
        {"F1", Codes({228}), {"+112/59", "-112/59"}},
        {"F12", Codes({239}), {"+123/88", "-123/88"}},
        {"home", Codes({240}), {"+36/71", "-36/71"}},
        {"delete", Codes({249}), {"+46/83", "-46/83"}},
        {"ctrl alt", Codes({252, 254, 255, 253}), {"+17/29", "+18/56", "-18/56", "-17/29"}},
        // Characters: the keyboard's key; Shift added around it when needed.
        {"plain character", "z", {"+90/44", "-90/44"}},
        {"shifted character", "{", {"+16/42", "+219/26", "-219/26", "-16/42"}},
        {"shifted while held", Codes({250, '{', 251}), {"+16/42", "+219/26", "-219/26", "-16/42"}},
        // Any modifier the text holds stops the automatic Shift.
        {"shift under ctrl", Codes({252, '~', 253}), {"+17/29", "+192/41", "-192/41", "-17/29"}},
        // A character the keyboard cannot type is passed over.
        {"untypable", Codes({0xC0, 'z'}), {"+90/44", "-90/44"}},
    };
    for (const Case& c : cases) {
        sim::SimPlatform sim;
        SendKeys(*sim.Get().input, c.codes);
        EXPECT_EQ(Keys(sim.Input()), c.keys) << c.name;
    }
}

TEST(SendKeys, GoesToTheWindowWithExactlyThatTitleAfterBringingItBack) {
    sim::SimPlatform sim;
    sim.Trace().KeepLines(true);
    sim::SimDesktop& desktop = sim.Desktop();
    WindowId editor = desktop.AddWindow({0, "Editor", {0, 0, 300, 200}, true, false, false});
    WindowId hidden = desktop.AddWindow({0, "Mail", {0, 0, 300, 200}, true, true, false});
    Platform& p = sim.Get();

    EXPECT_FALSE(SendKeysToWindow(*p.desktop, *p.input, *p.loop, "editor", "A"));  // case matters
    EXPECT_FALSE(SendKeysToWindow(*p.desktop, *p.input, *p.loop, "Edit", "A"));
    EXPECT_TRUE(Keys(sim.Input()).empty());

    EXPECT_TRUE(SendKeysToWindow(*p.desktop, *p.input, *p.loop, "Editor", "A"));
    EXPECT_EQ(p.desktop->Foreground(), editor);
    EXPECT_TRUE(SendKeysToWindow(*p.desktop, *p.input, *p.loop, "Mail", "B"));
    EXPECT_FALSE(p.desktop->Window(hidden)->minimized);
    EXPECT_EQ(p.desktop->Foreground(), hidden);  // restored and given the keyboard
    EXPECT_EQ(Keys(sim.Input()).size(), 4u);

    bool traced = false;
    for (const std::string& line : sim.Trace().Lines())
        traced = traced || line.find(R"("ev":"keys","codes":[66])") != std::string::npos;
    EXPECT_TRUE(traced);
}

TEST(Clicks, CountsAndTheDoubleClickPause) {
    sim::SimPlatform sim;
    sim.Trace().KeepLines(true);
    Platform& p = sim.Get();
    auto buttons = [&] {
        std::string s;
        for (const Event& e : sim.Input().History()) {
            if (e.kind == Event::ButtonDown) s += MouseButton(e.a) == MouseButton::Left ? "L" : "R";
            if (e.kind == Event::ButtonUp) s += MouseButton(e.a) == MouseButton::Left ? "l" : "r";
        }
        return s;
    };
    ClickButton(*p.input, MouseButton::Right, 0);
    ClickButton(*p.input, MouseButton::Right, -3);
    DoubleClick(*p.input, *p.loop, 0);
    EXPECT_EQ(buttons(), "");
    EXPECT_TRUE(sim.Trace().Lines().empty());

    ClickButton(*p.input, MouseButton::Right, 2);
    EXPECT_EQ(buttons(), "RrRr");
    int64_t before = sim.Clock().NowMs();
    DoubleClick(*p.input, *p.loop, 2);
    EXPECT_EQ(buttons(), "RrRrLlLlLlLl");
    EXPECT_EQ(sim.Clock().NowMs() - before, 2 * int64_t(kDoubleClickPauseMs));
    std::vector<std::string> notes;
    for (const std::string& line : sim.Trace().Lines())
        if (line.find(R"("ev":"click")") != std::string::npos) notes.push_back(line);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find(R"("button":"right","count":2,"double":false)"), std::string::npos);
    EXPECT_NE(notes[1].find(R"("button":"left","count":2,"double":true)"), std::string::npos);
}

TEST(GlidePointer, ArrivesInShrinkingStepsAndPausesOnlyAfterMoves) {
    sim::SimPlatform sim;
    Platform& p = sim.Get();
    auto moves = [&] {
        std::vector<Point> out;
        for (const Event& e : sim.Input().History())
            if (e.kind == Event::Cursor) out.push_back({e.a, e.b});
        return out;
    };

    sim.Desktop().MoveCursor({10, 10});
    GlidePointer(*p.desktop, *p.input, *p.loop, {10, 10}, 50);
    EXPECT_TRUE(moves().empty());
    EXPECT_EQ(sim.Clock().NowMs(), 0);

    // 3 pixels over 200 steps: only the steps where a third or more of the
    // way left rounds to a pixel move. Halves round to even: 1/2 does not move.
    sim.Desktop().MoveCursor({0, 0});
    GlidePointer(*p.desktop, *p.input, *p.loop, {3, 0}, 5);
    std::vector<Point> small = moves();
    ASSERT_EQ(small.size(), 3u);
    EXPECT_EQ(small[0], (Point{1, 0}));  // first at n = 5, where 3/5 rounds to 1
    EXPECT_EQ(small[2], (Point{3, 0}));
    EXPECT_EQ(sim.Clock().NowMs(), 15);

    // A long way: every step moves, each by what is left over the steps left.
    sim.Desktop().MoveCursor({0, 0});
    GlidePointer(*p.desktop, *p.input, *p.loop, {-400, 1000}, 0);
    std::vector<Point> all = moves();
    ASSERT_EQ(all.size(), 3u + 200u);
    EXPECT_EQ(all[3], (Point{-2, 5}));
    EXPECT_EQ(all.back(), (Point{-400, 1000}));
    EXPECT_EQ(p.desktop->CursorPos(), (Point{-400, 1000}));
}

TEST(GlidePointer, AHugePauseIsBounded) {
    sim::SimPlatform sim;
    Platform& p = sim.Get();
    sim.Desktop().MoveCursor({0, 0});
    GlidePointer(*p.desktop, *p.input, *p.loop, {1, 0}, 100000000);
    EXPECT_EQ(sim.Clock().NowMs(), kMaxGlidePauseMs);
    GlidePointer(*p.desktop, *p.input, *p.loop, {0, 0}, -5);  // negative: no pause
    EXPECT_EQ(sim.Clock().NowMs(), kMaxGlidePauseMs);
    EXPECT_EQ(p.desktop->CursorPos(), (Point{0, 0}));
}

TEST(GlidePointer, RoundsHalvesToEven) {
    struct Case {
        double v;
        int32_t r;
    };
    for (Case c : {Case{0.5, 0},
                   {1.5, 2},
                   {2.5, 2},
                   {-0.5, 0},
                   {-1.5, -2},
                   {-2.5, -2},
                   {0.49, 0},
                   {0.51, 1},
                   {-0.51, -1},
                   {1e12, INT32_MAX}}) {
        EXPECT_EQ(RoundHalfEven(c.v), c.r) << c.v;
    }
}

}  // namespace
}  // namespace vz
