// Desktop queries through EWMH against openbox and real client windows.
#include <gtest/gtest.h>

#include <QWidget>

#include "QtTestSupport.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtX11.h"

namespace vz::qt {
namespace {

using test::AskUntil;
using test::WaitFor;

// Another program's window, as far as the desktop can tell: an ordinary
// framed Qt window with a title.
std::unique_ptr<QWidget> OtherWindow(const QString& title, int x, int y) {
    auto w = std::make_unique<QWidget>();
    w->setWindowTitle(title);
    // The client area is 200 by 100 at (x, y); the window manager adds its frame around it, which
    // is why the test below expects the outer rectangle at or left of 100 and at least 200 wide.
    w->setGeometry(x, y, 200, 100);
    w->show();
    return w;
}

TEST(QtDesktopTest, ScreenWorkAreaAndCursor) {
    QtPlatform desktop;
    IDesktop& d = *desktop.Get().desktop;
    // The test relies on the X server's screen being exactly 1024 by 768.
    EXPECT_EQ(d.Screen(), (Rect{0, 0, 1024, 768}));
    Rect work = d.WorkArea();
    EXPECT_FALSE(work.IsEmpty());
    EXPECT_GE(work.left, 0);
    EXPECT_LE(work.right, 1024);
    desktop.Get().input->SetCursorPos({321, 123});
    // Polled rather than read once, since the new pointer position may not be reported straight
    // after SetCursorPos.
    EXPECT_TRUE(WaitFor([&] { return d.CursorPos() == Point{321, 123}; }));
}

TEST(QtDesktopTest, WorkAreaFollowsAPanelComingAndGoing) {
    QtPlatform desktop;
    IDesktop& d = *desktop.Get().desktop;
    Rect before = d.WorkArea();
    // No panel may reserve the bottom at the start, or the 728 expected below would tell nothing.
    ASSERT_EQ(before.bottom, 768);

    // A dock reserving the bottom 40 rows, as a panel does.
    auto panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    panel->setGeometry(0, 728, 1024, 40);
    x11::XWindow id = x11::XWindow(panel->winId());
    x11::SetAtomProperty(id, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    // EWMH order: left, right, top, bottom, then start and end pairs for each side; bottom is 40
    // and the last pair covers x 0 to 1023, the whole 1024-pixel width.
    x11::SetCardinalProperty(id, "_NET_WM_STRUT_PARTIAL", {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1023});
    // The older four-value property carries the same bottom 40 rows, for a window manager that
    // reads only that one.
    x11::SetCardinalProperty(id, "_NET_WM_STRUT", {0, 0, 0, 40});
    // Both properties are set before show, so they are on the native window when it is mapped.
    panel->show();
    // 768 - 40 = 728; the top edge must not move.
    EXPECT_TRUE(WaitFor([&] { return d.WorkArea().bottom == 728; }));
    EXPECT_EQ(d.WorkArea().top, before.top);

    // Destroying the widget removes the dock, so the work area must come back whole.
    panel.reset();
    EXPECT_TRUE(WaitFor([&] { return d.WorkArea() == before; }));
}

TEST(QtDesktopTest, WindowsOrderForegroundAndTitles) {
    QtPlatform desktop;
    IDesktop& d = *desktop.Get().desktop;
    auto lower = OtherWindow("Lower window", 100, 100);
    ASSERT_TRUE(WaitFor([&] { return d.FindByTitle("Lower window") != 0; }));
    // A title outside ASCII comes back in the package code page.
    auto upper = OtherWindow(QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC"), 150, 150);
    WindowId upperId = 0;
    // The assignment inside the check keeps the id once the title is found in its package code
    // page form.
    ASSERT_TRUE(WaitFor([&] { return (upperId = d.FindByTitle("Caf\xE9 \x80")) != 0; }));
    WindowId lowerId = d.FindByTitle("Lower window");

    upper->activateWindow();
    // RequestActivate is the asking step and the foreground check the condition it waits for.
    ASSERT_TRUE(AskUntil([&] { x11::RequestActivate(upperId); },
                         [&] { return d.Foreground() == upperId; }));
    ASSERT_TRUE(WaitFor([&] {
        auto all = d.Windows();
        // Windows() is expected topmost first, so the window just activated leads the list.
        return !all.empty() && all.front().id == upperId;
    }));
    EXPECT_EQ(d.Below(upperId), lowerId);
    // An id that names no window has nothing below it and gives 0.
    EXPECT_EQ(d.Below(WindowId(0x7fffffff)), 0u);

    auto info = d.Window(lowerId);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->title, "Lower window");
    EXPECT_TRUE(info->visible);
    EXPECT_FALSE(info->minimized);
    // The outer rectangle includes openbox's frame around the client.
    EXPECT_LE(info->rect.left, 100);
    EXPECT_GE(info->rect.Width(), 200);

    EXPECT_TRUE(AskUntil([&] { d.ActivateWindow(lowerId); },
                         [&] { return d.Foreground() == lowerId; }));
    lower->showMinimized();
    EXPECT_TRUE(WaitFor([&] {
        auto w = d.Window(lowerId);
        // A minimized window must also report itself as not visible.
        return w && w->minimized && !w->visible;
    }));
    d.RestoreWindow(lowerId);
    EXPECT_TRUE(WaitFor([&] {
        auto w = d.Window(lowerId);
        return w && !w->minimized;
    }));
}

}  // namespace
}  // namespace vz::qt
