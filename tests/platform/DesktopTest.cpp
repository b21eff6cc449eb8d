/*
 * Tests the simulated desktop as a window and its handler see it. Clicks are hit-tested against a
 * window's region, so presses on transparent pixels fall through to the window below. The mouse is
 * captured from press to release, and double clicks are reported. Windows stack with a stay-on-top
 * layer, with foreground and keyboard routing. Desktops load from JSON with timed events, and
 * window effects leave trace lines. Recorder turns each callback into a short string so whole
 * sequences can be compared, and DesktopFixture provides a shaped 10 x 10 window to act on.
 */
#include "platform/sim/SimDesktop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimWindow.h"

namespace vz::sim {
namespace {

// Records what a window is told, one short word per event.
class Recorder : public IWindowHandler {
public:
    // Events are appended in arrival order, so tests compare the whole vector or its last entry.
    std::vector<std::string> events;
    void OnMousePress(const MouseEvent& e) override { Add("press", e); }
    void OnMouseRelease(const MouseEvent& e) override { Add("release", e); }
    void OnMouseMove(const MouseEvent& e) override { Add("move", e); }
    void OnDoubleClick(const MouseEvent& e) override { Add("double", e); }
    void OnKeyDown(int32_t vk) override { events.push_back("key" + std::to_string(vk)); }
    void OnActivate() override { events.push_back("activate"); }
    void OnCloseRequest() override { events.push_back("close"); }

private:
    // The format is what@x,y/held, with window-local coordinates and the held-button mask. In the
    // tests left is 1 and right 2; a press's mask includes its button, and a release's excludes
    // it.
    void Add(const char* what, const MouseEvent& e) {
        events.push_back(std::string(what) + "@" + std::to_string(e.local.x) + "," +
                         std::to_string(e.local.y) + "/" + std::to_string(e.held));
    }
};

// rec is declared before win and so is destroyed after it, keeping the handler pointer valid for
// the window's whole life. desk binds to sim, which is built first.
struct DesktopFixture : ::testing::Test {
    SimPlatform sim;
    SimDesktop& desk = sim.Desktop();
    Recorder rec;
    std::unique_ptr<IWindow> win;

    // A 10 x 10 character at (100, 100) whose only opaque pixels are row 5,
    // columns 2 to 7.
    void SetUp() override {
        win = desk.CreateWindow({"character"});
        win->SetHandler(&rec);
        win->Resize(10, 10);
        win->Move(100, 100);
        // Each span is {start, end, row} with the end excluded, so 8 is just outside.
        win->SetRegion(Region::FromSpans({{2, 8, 5}}));
        win->Show();
    }
};

// Notes, at 50..300, lies under the character. (103, 105) is local (3, 5), inside the span. (103,
// 104) is row 4, transparent, so Notes takes the click, becomes foreground and rises above the
// character, after which the character no longer hits.
TEST_F(DesktopFixture, PressesReachOnlyTheShapeAndFallThroughElsewhere) {
    WindowId notes = desk.AddWindow({0, "Notes", {50, 50, 300, 300}, true});
    win->BringToFront();
    desk.MoveCursor({103, 105});
    // Advancing the clock by zero delivers queued events such as activation, so clearing
    // afterwards starts from a quiet recorder.
    desk.Clock().AdvanceBy(0);
    rec.events.clear();

    desk.Click({103, 105}, MouseButton::Left);  // opaque
    EXPECT_EQ(rec.events, (std::vector<std::string>{"press@3,5/1", "release@3,5/0"}));
    EXPECT_EQ(desk.Foreground(), win->Id());

    rec.events.clear();
    desk.Click({103, 104}, MouseButton::Left);  // transparent: the window below gets it
    EXPECT_TRUE(rec.events.empty());
    EXPECT_EQ(desk.Foreground(), notes);
    EXPECT_EQ(desk.Windows().front().id, notes);  // and comes to the top
    EXPECT_EQ(desk.HitTest({103, 105}), nullptr);

    win->BringToFront();
    win->SetRegion(Region::Empty());
    EXPECT_EQ(desk.HitTest({103, 105}), nullptr);
    win->SetRegion(Region::Full());
    EXPECT_NE(desk.HitTest({109, 109}), nullptr);
    // With a full region, the window spans 100 to 109. 110 is past the rect's excluded right edge.
    EXPECT_EQ(desk.HitTest({110, 109}), nullptr);
    win->Hide();
    EXPECT_EQ(desk.HitTest({105, 105}), nullptr);
}

// After the left press, every event goes to the window even at (400, 300), which is local (300,
// 200). Releasing at a new point first sends a move there. Once both buttons are up, capture ends,
// so the final move reaches no one.
TEST_F(DesktopFixture, WindowKeepsTheMouseFromPressToRelease) {
    desk.Press({104, 105}, MouseButton::Left);
    desk.MoveCursor({400, 300});  // a drag far outside the window
    desk.Press({400, 300}, MouseButton::Right);
    desk.Release({400, 300}, MouseButton::Left);
    desk.Release({410, 310}, MouseButton::Right);
    desk.MoveCursor({420, 320});  // no longer captured: nobody hears it
    EXPECT_EQ(rec.events, (std::vector<std::string>{"move@4,5/0", "press@4,5/1", "move@300,200/1",
                                                    "press@300,200/3", "release@300,200/2",
                                                    "move@310,210/2", "release@310,210/0"}));
    EXPECT_EQ(desk.ButtonsHeld(), 0);
    desk.Clock().AdvanceBy(0);  // activation arrives as an event of its own
    EXPECT_EQ(rec.events.back(), "activate");
}

// The second click's press is reported as "double", and its release follows as usual.
TEST_F(DesktopFixture, DoubleClickReplacesTheSecondPress) {
    desk.MoveCursor({102, 105});
    desk.Clock().AdvanceBy(0);
    rec.events.clear();
    desk.DoubleClick({102, 105}, MouseButton::Left);
    desk.Clock().AdvanceBy(0);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"press@2,5/1", "release@2,5/0", "double@2,5/1",
                                                    "release@2,5/0", "activate"}));
}

// SetForeground raises b, giving the order balloon, b, win, a. PlaceBehind puts win directly under
// its target and leaves the foreground on b.
TEST_F(DesktopFixture, PlacingBehindAnotherWindowKeepsLayersAndTheForeground) {
    WindowId a = desk.AddWindow({0, "A", {0, 0, 200, 200}, true});
    WindowId b = desk.AddWindow({0, "B", {10, 10, 300, 300}, true});
    auto balloon = desk.CreateWindow({"balloon", false, true});  // stays on top
    balloon->Show();
    win->BringToFront();
    desk.SetForeground(b);
    auto order = [&] {
        std::vector<WindowId> ids;
        for (const DesktopWindow& w : desk.Windows()) ids.push_back(w.id);
        return ids;
    };
    ASSERT_EQ(order(), (std::vector<WindowId>{balloon->Id(), b, win->Id(), a}));

    win->PlaceBehind(a);
    EXPECT_EQ(order(), (std::vector<WindowId>{balloon->Id(), b, a, win->Id()}));
    win->PlaceBehind(b);
    EXPECT_EQ(order(), (std::vector<WindowId>{balloon->Id(), b, win->Id(), a}));
    EXPECT_EQ(desk.Foreground(), b);
    // Across layers: an ordinary window cannot go above a stay-on-top one,
    // nor a stay-on-top one below ordinary windows.
    win->PlaceBehind(balloon->Id());
    // Asking to go behind the stay-on-top balloon puts win at the top of the ordinary layer.
    // Asking the balloon to go behind a keeps it at the bottom of its own layer, which is still
    // first.
    EXPECT_EQ(order(), (std::vector<WindowId>{balloon->Id(), win->Id(), b, a}));
    balloon->PlaceBehind(a);
    EXPECT_EQ(order(), (std::vector<WindowId>{balloon->Id(), win->Id(), b, a}));
    // Unknown windows and itself leave the order alone.
    win->PlaceBehind(0x7fffffff);
    win->PlaceBehind(win->Id());
    EXPECT_EQ(order(), (std::vector<WindowId>{balloon->Id(), win->Id(), b, a}));
}

// Windows() lists top first and includes hidden windows. Below(a) is 0 because a is lowest, and
// FindByTitle finds hidden windows but returns 0 for no match.
TEST_F(DesktopFixture, StackingOrderForegroundAndTheWalkBelow) {
    WindowId a = desk.AddWindow({0, "A", {0, 0, 200, 200}, true});
    WindowId hidden = desk.AddWindow({0, "Hidden", {0, 0, 50, 50}, false});
    WindowId b = desk.AddWindow({0, "B", {10, 10, 300, 300}, true});
    auto balloon = desk.CreateWindow({"balloon", false, true});  // stays on top
    balloon->Show();
    win->BringToFront();

    std::vector<WindowId> order;
    for (const DesktopWindow& w : desk.Windows()) order.push_back(w.id);
    EXPECT_EQ(order, (std::vector<WindowId>{balloon->Id(), win->Id(), b, hidden, a}));
    EXPECT_EQ(desk.Foreground(), win->Id());
    EXPECT_EQ(desk.Below(win->Id()), b);
    EXPECT_EQ(desk.Below(a), 0u);
    EXPECT_EQ(desk.FindByTitle("Hidden"), hidden);
    EXPECT_EQ(desk.FindByTitle("nobody"), 0u);

    // Keys go to the foreground window only.
    desk.KeyDown(65);
    desk.SetForeground(a);
    desk.KeyDown(66);
    // Key 65 reached win while it was foreground. Key 66 went to a, which is not recorded.
    EXPECT_EQ(rec.events.back(), "key65");
    EXPECT_EQ(desk.Windows().front().id, balloon->Id());  // still above the raised A
    // Making a foreground raises it, but only to the top of the ordinary layer.
    EXPECT_EQ(desk.Windows()[1].id, a);

    // Hiding or closing the foreground window hands the focus on.
    win->BringToFront();
    win->Hide();
    // Hiding the foreground passes the focus to the top visible window, and destroying that one
    // passes it on again.
    EXPECT_EQ(desk.Foreground(), balloon->Id());
    balloon.reset();
    EXPECT_EQ(desk.Foreground(), a);
    EXPECT_FALSE(desk.Window(hidden)->visible);
    std::optional<DesktopWindow> own = desk.Window(win->Id());
    ASSERT_TRUE(own);
    // The hidden character is still listed, and its rect is Move(100, 100) plus Resize(10, 10).
    EXPECT_EQ(own->rect, (Rect{100, 100, 110, 110}));
}

// The object form sets screen, work-area bottom, cursor, windows listed top first, and events
// keyed by time in clock units. A minimised window is still visible.
TEST(SimDesktopFile, LoadsScreenWindowsAndTimedChanges) {
    SimPlatform sim;
    SimDesktop& desk = sim.Desktop();
    desk.LoadWindowsJson(R"({
        "screen": [800, 600], "workarea_bottom": 570, "cursor": [5, 6],
        "windows": [
            {"title": "Top", "rect": [0, 0, 100, 100]},
            {"title": "Caf\u00e9", "rect": [10, 20, 300, 400], "foreground": true},
            {"title": "Gone", "rect": [0, 0, 10, 10], "minimized": true, "maximized": true}
        ],
        "events": [{"t": 500, "op": "close", "title": "Caf\u00e9"},
                   {"t": 600, "op": "open", "title": "New", "rect": [1, 2, 3, 4],
                    "foreground": true},
                   {"t": 700, "op": "move", "title": "Top", "rect": [5, 5, 50, 50]}]})");
    EXPECT_EQ(desk.Screen(), (Rect{0, 0, 800, 600}));
    EXPECT_EQ(desk.WorkArea().bottom, 570);
    EXPECT_EQ(desk.CursorPos(), (Point{5, 6}));
    std::vector<DesktopWindow> ws = desk.Windows();
    ASSERT_EQ(ws.size(), 3u);
    EXPECT_EQ(ws[0].title, "Top");
    EXPECT_EQ(ws[1].title, "Caf\xE9");  // 8-bit, as the core keeps texts
    EXPECT_EQ(ws[1].rect, (Rect{10, 20, 300, 400}));
    EXPECT_TRUE(ws[2].minimized && ws[2].maximized && ws[2].visible);
    EXPECT_EQ(desk.Foreground(), ws[1].id);

    // Closing the foreground window at t 500 hands the focus to Top, since Gone is minimised. New
    // opens as foreground at 600, and the move at 700 leaves the focus with New.
    desk.Clock().AdvanceTo(500);
    EXPECT_EQ(desk.Windows().size(), 2u);
    EXPECT_EQ(desk.Foreground(), desk.FindByTitle("Top"));
    desk.Clock().AdvanceTo(700);
    EXPECT_EQ(desk.Foreground(), desk.FindByTitle("New"));
    EXPECT_EQ(desk.Window(desk.FindByTitle("Top"))->rect, (Rect{5, 5, 50, 50}));
}

// A bare array is read as the window list alone. The minimised first window is skipped when the
// default foreground is chosen.
TEST(SimDesktopFile, ForegroundDefaultsToTheTopVisibleWindowAndBadFilesSayWhy) {
    SimPlatform sim;
    sim.Desktop().LoadWindowsJson(R"([{"title": "Min", "minimized": true},
                                      {"title": "Shown", "rect": [0, 0, 5, 5]}])");
    EXPECT_EQ(sim.Desktop().Foreground(), sim.Desktop().FindByTitle("Shown"));

    const char* bad[] = {"{",
                         R"({"windows": 3})",
                         R"([{"rect": [1, 2, 3]}])",
                         R"([{"rect": [1, 2, 3, "4"]}])",
                         R"({"screen": [1]})",
                         R"({"events": [{"t": 1, "op": "explode"}]})",
                         R"([7])"};
    // Each bad text gets a fresh platform so a partial load cannot affect the next. Each must
    // throw runtime_error with a non-empty message.
    for (const char* text : bad) {
        SimPlatform fresh;
        try {
            fresh.Desktop().LoadWindowsJson(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()), "") << text;
        }
    }
    EXPECT_THROW(sim.Desktop().LoadWindowsFile("/nonexistent/windows.json"), std::runtime_error);
}

// Lines are kept only once KeepLines(true) is called, so SetUp's effects do not appear. Each
// effect produces one JSON line at t 0 because the clock has not moved. Fill alone traces nothing:
// the seven calls give six lines, the last from Repaint with size and hash. After Repaint, the
// shown picture equals the surface.
TEST_F(DesktopFixture, WindowEffectsAreTraced) {
    sim.Trace().KeepLines(true);
    win->Move(3, 4);
    win->SetRegion(Region::FromSpans({{0, 2, 0}, {1, 3, 1}}));
    win->SetRegion(Region::Empty());
    win->SetRegion(Region::Full());
    win->SetStayOnTop(true);
    win->Surface().Fill(0xFF102030);
    win->Repaint();
    const auto& lines = sim.Trace().Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], R"({"t":0,"ev":"move","win":"character","x":3,"y":4})");
    EXPECT_EQ(lines[1], R"({"t":0,"ev":"region","win":"character","spans":[[0,2,0],[1,3,1]]})");
    EXPECT_EQ(lines[2], R"({"t":0,"ev":"region","win":"character","empty":true})");
    EXPECT_EQ(lines[3], R"({"t":0,"ev":"region","win":"character","full":true})");
    EXPECT_EQ(lines[4], R"({"t":0,"ev":"stay_on_top","win":"character","on":true})");
    EXPECT_EQ(lines[5], R"({"t":0,"ev":"paint","win":"character","w":10,"h":10,"hash":")" +
                            ImageHash(win->Surface()) + "\"}");
    EXPECT_EQ(static_cast<SimWindow*>(win.get())->Shown(), win->Surface());
}

TEST_F(DesktopFixture, ShownPicturesAreTracedWithTheirOwnHashes) {
    sim.Trace().KeepLines(true);
    // painted pulls the 16 characters after "hash":" from the last trace line, or "" if there is
    // none.
    auto painted = [&] {
        const std::string& l = sim.Trace().Lines().back();
        size_t at = l.find("\"hash\":\"");
        return at == std::string::npos ? std::string() : l.substr(at + 8, 16);
    };
    auto a = std::make_shared<const Image>(10, 10, 0xFF0000FF);
    auto b = std::make_shared<const Image>(10, 10, 0xFF00FF00);
    // Alternating the two pictures checks that each ShowPicture traces the hash of the picture
    // actually shown and makes it the surface.
    for (const auto& picture : {a, b, a, b}) {
        win->ShowPicture(picture);
        EXPECT_EQ(painted(), ImageHash(*picture));
        EXPECT_EQ(static_cast<SimWindow*>(win.get())->Shown(), *picture);
        EXPECT_EQ(win->Surface(), *picture);
    }
    // New pictures, possibly where freed ones lived, are hashed afresh.
    for (Argb c : {0xFF111111u, 0xFF222222u, 0xFF333333u}) {
        // Each color is new, so reporting the previous picture's hash would fail the check below.
        a = std::make_shared<const Image>(10, 10, c);
        win->ShowPicture(a);
        EXPECT_EQ(painted(), ImageHash(*a));
    }
}

}  // namespace
}  // namespace vz::sim
