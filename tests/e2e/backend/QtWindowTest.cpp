// Shaped windows on the live X server: the server's shape equals the spans,
// presses arrive only inside it, and the window manager honours the EWMH
// states the window asks for.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <set>

#include "QtTestSupport.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtWindow.h"
#include "platform/qt/QtX11.h"

namespace vz::qt {
namespace {

using test::Pump;
using test::WaitFor;

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

PixelSet FromSpans(const std::vector<Span>& spans) {
    PixelSet out;
    for (const Span& s : spans)
        for (int32_t x = s.left; x < s.right; ++x) out.insert({x, s.y});
    return out;
}

PixelSet FromBoxes(const std::vector<x11::Box>& boxes) {
    PixelSet out;
    for (const x11::Box& b : boxes)
        for (int32_t y = b.top; y < b.bottom; ++y)
            for (int32_t x = b.left; x < b.right; ++x) out.insert({x, y});
    return out;
}

// A ring: several spans on some rows, repeated rows (merged into taller
// rectangles by the backend) and a hole.
std::vector<Span> RingSpans() {
    std::vector<Span> spans;
    for (int32_t y = 0; y < 30; ++y) {
        if (y < 5 || y >= 25) {
            spans.push_back({5, 35, y});
        } else {
            spans.push_back({5, 12, y});
            spans.push_back({28, 35, y});
        }
    }
    return spans;
}

struct Recorder : IWindowHandler {
    std::vector<MouseEvent> presses;
    std::vector<MouseEvent> releases;
    void OnMousePress(const MouseEvent& e) override { presses.push_back(e); }
    void OnMouseRelease(const MouseEvent& e) override { releases.push_back(e); }
};

class QtWindowTest : public testing::Test {
protected:
    QtPlatform desktop;
    Platform& p = desktop.Get();

    std::unique_ptr<IWindow> ShownWindow(int32_t x, int32_t y, int32_t w, int32_t h) {
        auto win = p.windows->CreateWindow({.name = "shape test"});
        win->Resize(w, h);
        win->Surface().Fill(0xFF3366CC);
        win->Move(x, y);
        win->Show();
        win->Repaint();
        EXPECT_TRUE(WaitFor([&] { return x11::WindowViewable(win->Id()); }));
        return win;
    }
};

TEST_F(QtWindowTest, ServerShapeIsTheUnionOfTheSpansAndChangesOnlyWithThem) {
    auto win = ShownWindow(50, 50, 40, 30);
    auto* qwin = static_cast<QtWindow*>(win.get());

    Region ring = Region::FromSpans(RingSpans());
    win->SetRegion(ring);
    EXPECT_EQ(FromBoxes(x11::ShapeRectangles(win->Id())), FromSpans(RingSpans()));
    uint64_t changes = qwin->ShapeChanges();
    win->SetRegion(Region::FromSpans(RingSpans()));  // the same shape again: nothing sent
    EXPECT_EQ(qwin->ShapeChanges(), changes);

    win->SetRegion(Region::Empty());
    EXPECT_TRUE(x11::ShapeRectangles(win->Id()).empty());

    win->SetRegion(Region::Full());
    EXPECT_EQ(FromBoxes(x11::ShapeRectangles(win->Id())), FromBoxes({{0, 0, 40, 30}}));
    EXPECT_EQ(qwin->ShapeChanges(), changes + 2);
}

TEST_F(QtWindowTest, PressesArriveOnlyInsideTheShape) {
    auto win = ShownWindow(200, 150, 40, 30);
    Recorder rec;
    win->SetHandler(&rec);
    win->SetRegion(Region::FromSpans(RingSpans()));
    win->BringToFront();
    Pump(100);
    Rect b = win->Bounds();

    // An opaque pixel of the ring, then a pixel of its hole.
    p.input->SetCursorPos({b.left + 7, b.top + 10});
    Pump(50);
    p.input->MouseButtonEvent(MouseButton::Left, true);
    p.input->MouseButtonEvent(MouseButton::Left, false);
    ASSERT_TRUE(WaitFor([&] { return rec.releases.size() == 1; }));
    ASSERT_EQ(rec.presses.size(), 1u);
    EXPECT_EQ(rec.presses[0].button, MouseButton::Left);
    EXPECT_EQ(rec.presses[0].local, (Point{7, 10}));
    EXPECT_EQ(rec.presses[0].screen, (Point{b.left + 7, b.top + 10}));
    EXPECT_EQ(rec.presses[0].held, kLeftHeld);

    p.input->SetCursorPos({b.left + 20, b.top + 15});
    Pump(50);
    p.input->MouseButtonEvent(MouseButton::Left, true);
    p.input->MouseButtonEvent(MouseButton::Left, false);
    Pump(300);
    EXPECT_EQ(rec.presses.size(), 1u);
    win->SetHandler(nullptr);
}

TEST_F(QtWindowTest, GeometryStaysOnTopAndTaskbarStates) {
    auto win = ShownWindow(120, 80, 64, 48);
    EXPECT_EQ(win->Bounds(), (Rect{120, 80, 184, 128}));
    auto states = [&] { return x11::AtomProperty(win->Id(), "_NET_WM_STATE"); };
    auto has = [&](const char* name) {
        auto s = states();
        return std::find(s.begin(), s.end(), x11::AtomOf(name)) != s.end();
    };
    // No taskbar button unless asked: the window manager keeps the state.
    EXPECT_TRUE(WaitFor([&] { return has("_NET_WM_STATE_SKIP_TASKBAR"); }));
    EXPECT_FALSE(has("_NET_WM_STATE_ABOVE"));

    win->SetStayOnTop(true);
    EXPECT_TRUE(WaitFor([&] { return has("_NET_WM_STATE_ABOVE"); }));
    win->SetStayOnTop(false);
    EXPECT_TRUE(WaitFor([&] { return !has("_NET_WM_STATE_ABOVE"); }));
    win->SetTaskbarButton(true);
    EXPECT_TRUE(WaitFor([&] { return !has("_NET_WM_STATE_SKIP_TASKBAR"); }));

    // The outer rectangle the desktop reports is where we put the window.
    win->Move(300, 200);
    EXPECT_TRUE(WaitFor([&] {
        auto w = p.desktop->Window(win->Id());
        return w && w->rect == Rect{300, 200, 364, 248};
    }));
}

// Window managers that honour the sibling of a restack request put the
// window directly below the other one; openbox lowers it to the bottom.
// Either way it ends up behind that window.
TEST_F(QtWindowTest, PlacedBehindAnotherProgramsWindow) {
    auto frame = [](const char* title, int x) {
        auto w = std::make_unique<QWidget>();
        w->setWindowTitle(title);
        w->setGeometry(x, 300, 200, 100);
        w->show();
        return w;
    };
    auto lower = frame("Lower window", 100);
    auto upper = frame("Upper window", 150);
    IDesktop& d = *p.desktop;
    WindowId lowerId = 0, upperId = 0;
    ASSERT_TRUE(WaitFor([&] {
        lowerId = d.FindByTitle("Lower window");
        upperId = d.FindByTitle("Upper window");
        return lowerId && upperId;
    }));
    // A new window goes on top; what the window manager does on mapping it
    // (focus, raise) is over before the restacking starts.
    auto win = ShownWindow(120, 320, 30, 30);
    ASSERT_TRUE(WaitFor([&] {
        auto all = d.Windows();
        return !all.empty() && all.front().id == win->Id();
    }));
    Pump(300);
    auto order = [&] {
        std::vector<WindowId> ids;
        for (const DesktopWindow& w : d.Windows()) ids.push_back(w.id);
        return ids;
    };
    auto behind = [&](WindowId above) {
        auto ids = order();
        auto a = std::find(ids.begin(), ids.end(), above);
        auto me = std::find(ids.begin(), ids.end(), win->Id());
        return a != ids.end() && me != ids.end() && me > a;
    };

    win->PlaceBehind(upperId);
    EXPECT_TRUE(WaitFor([&] { return behind(upperId); }));
    win->PlaceBehind(lowerId);
    EXPECT_TRUE(WaitFor([&] { return behind(lowerId); }));
}

TEST_F(QtWindowTest, MinimiseAndRestoreReachTheWindowManager) {
    auto win = ShownWindow(10, 10, 30, 30);
    win->Minimize();
    EXPECT_TRUE(WaitFor([&] {
        auto w = p.desktop->Window(win->Id());
        return win->IsMinimized() && w && w->minimized;
    }));
    win->Restore();
    EXPECT_TRUE(WaitFor([&] {
        auto w = p.desktop->Window(win->Id());
        return !win->IsMinimized() && w && !w->minimized && w->visible;
    }));
}

}  // namespace
}  // namespace vz::qt

namespace vz::qt {
namespace {

TEST_F(QtWindowTest, ShownPicturesReachTheScreenAndAreSentOnlyOnce) {
    auto win = ShownWindow(300, 200, 40, 30);
    auto* qwin = static_cast<QtWindow*>(win.get());
    win->BringToFront();
    Pump(100);
    Rect b = win->Bounds();
    auto at = [&](int32_t x, int32_t y) { return x11::ScreenPixel(b.left + x, b.top + y); };

    auto first = std::make_shared<const Image>(40, 30, 0xFF112233);
    Image marked(40, 30, 0xFF445566);
    marked.SetPixel(3, 4, 0xFFA0B0C0);
    auto second = std::make_shared<const Image>(std::move(marked));

    win->ShowPicture(first);
    EXPECT_TRUE(WaitFor([&] { return at(10, 10) == 0x112233; }));
    win->ShowPicture(second);
    EXPECT_TRUE(WaitFor([&] { return at(10, 10) == 0x445566; }));
    EXPECT_EQ(at(3, 4), 0xA0B0C0u);
    ASSERT_TRUE(qwin->DrawsNatively());  // the test server has 24-bit true colour
    uint64_t uploads = qwin->PictureUploads();
    EXPECT_EQ(uploads, 2u);
    for (int i = 0; i < 5; ++i) {
        win->ShowPicture(first);
        win->ShowPicture(second);
    }
    win->ShowPicture(first);
    EXPECT_TRUE(WaitFor([&] { return at(3, 4) == 0x112233; }));
    EXPECT_EQ(qwin->PictureUploads(), uploads);  // kept on the server

    // A shape that grows uncovers the picture, painted by the server alone.
    win->SetRegion(Region::FromSpans({{0, 5, 0}}));
    EXPECT_TRUE(WaitFor([&] { return at(20, 20) != 0x112233; }));
    win->SetRegion(Region::Full());
    EXPECT_TRUE(WaitFor([&] { return at(20, 20) == 0x112233; }));

    // Uncovered again, the window paints the picture it shows.
    win->Hide();
    Pump(50);
    win->Show();
    EXPECT_TRUE(WaitFor([&] { return x11::WindowViewable(win->Id()); }));
    EXPECT_TRUE(WaitFor([&] { return at(20, 20) == 0x112233; }));

    // The surface takes the shown picture over: drawing starts from it.
    Image& surface = win->Surface();
    EXPECT_EQ(surface, *first);
    surface.SetPixel(0, 0, 0xFFFF0000);
    win->Repaint();
    EXPECT_TRUE(WaitFor([&] { return at(0, 0) == 0xFF0000; }));
    EXPECT_EQ(at(20, 20), 0x112233u);

    // A picture nobody holds any more is not shown for a new one that may
    // take its place in memory.
    first.reset();
    win->ShowPicture(std::make_shared<const Image>(40, 30, 0xFF778899));
    EXPECT_TRUE(WaitFor([&] { return at(20, 20) == 0x778899; }));
}

}  // namespace
}  // namespace vz::qt
