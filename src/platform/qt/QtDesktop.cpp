#include "platform/qt/QtDesktop.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "platform/qt/QtText.h"
#include "platform/qt/QtX11.h"

namespace vz::qt {

namespace {

Rect FromQRect(const QRect& r) {
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// Client windows, top of the stacking order first.
std::vector<x11::XWindow> Stacking() {
    std::vector<unsigned long> list = x11::WindowProperty(x11::Root(), "_NET_CLIENT_LIST_STACKING");
    if (list.empty()) list = x11::WindowProperty(x11::Root(), "_NET_CLIENT_LIST");
    std::reverse(list.begin(), list.end());  // EWMH lists bottom to top
    return {list.begin(), list.end()};
}

DesktopWindow Describe(x11::XWindow w) {
    DesktopWindow out;
    out.id = WindowId(w);
    out.title = ToCp1252(QString::fromStdString(x11::Utf8Title(w)));
    if (auto box = x11::OuterRect(w)) out.rect = Rect{box->left, box->top, box->right, box->bottom};
    std::vector<unsigned long> states = x11::AtomProperty(w, "_NET_WM_STATE");
    auto has = [&](const char* name) {
        return std::find(states.begin(), states.end(), x11::AtomOf(name)) != states.end();
    };
    out.minimized = has("_NET_WM_STATE_HIDDEN");
    out.maximized = has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
    out.visible = !out.minimized && x11::WindowViewable(w);
    return out;
}

// How deep docks sit below the root: a tiling window manager frames them.
constexpr int kDockSearchDepth = 3;
// A strut beyond this is nonsense from a broken dock; it is not believed.
constexpr unsigned long kMaxStrut = 1u << 16;

// The screen less what docks and panels reserve with their struts, for window
// managers that publish no _NET_WORKAREA (i3 does not).
std::optional<Rect> WorkAreaFromStruts(const Rect& screen) {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
    bool any = false;
    for (x11::XWindow w : x11::WindowTree(kDockSearchDepth)) {
        std::vector<unsigned long> strut = x11::CardinalProperty(w, "_NET_WM_STRUT_PARTIAL");
        if (strut.size() < 4) strut = x11::CardinalProperty(w, "_NET_WM_STRUT");
        if (strut.size() < 4 || !x11::WindowViewable(w)) continue;
        auto reserve = [](unsigned long v) { return int32_t(std::min(v, kMaxStrut)); };
        left = std::max(left, reserve(strut[0]));
        right = std::max(right, reserve(strut[1]));
        top = std::max(top, reserve(strut[2]));
        bottom = std::max(bottom, reserve(strut[3]));
        any = true;
    }
    if (!any) return std::nullopt;
    Rect area{screen.left + left, screen.top + top, screen.right - right, screen.bottom - bottom};
    if (area.right <= area.left || area.bottom <= area.top) return std::nullopt;
    return area;
}

}  // namespace

Rect QtDesktop::Screen() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? FromQRect(s->virtualGeometry()) : Rect{0, 0, 640, 480};
}

QtDesktop::QtDesktop() {
    std::weak_ptr<std::optional<Rect>> cached = workArea_;
    auto forget = [cached] {
        if (auto area = cached.lock()) area->reset();
    };
    workAreaWatched_ = x11::WatchRootProperty("_NET_WORKAREA", forget) &&
                       x11::WatchRootProperty("_NET_CURRENT_DESKTOP", forget);
}

QtDesktop::~QtDesktop() = default;

Rect QtDesktop::WorkArea() {
    if (workAreaWatched_ && *workArea_) return **workArea_;
    if (std::optional<Rect> published = PublishedWorkArea()) {
        // Kept until the window manager publishes another one.
        if (workAreaWatched_) *workArea_ = *published;
        return *published;
    }
    // Docks come and go without a root property telling: asked each time.
    if (std::optional<Rect> struts = WorkAreaFromStruts(Screen())) return *struts;
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? FromQRect(s->availableVirtualGeometry()) : Screen();
}

std::optional<Rect> QtDesktop::PublishedWorkArea() {
    // _NET_WORKAREA of the current desktop, as panels reserve it.
    std::vector<unsigned long> area = x11::CardinalProperty(x11::Root(), "_NET_WORKAREA");
    std::vector<unsigned long> current = x11::CardinalProperty(x11::Root(), "_NET_CURRENT_DESKTOP");
    size_t index = current.empty() ? 0 : size_t(current[0]);
    if (area.size() >= 4 * (index + 1)) {
        const unsigned long* a = &area[4 * index];
        if (a[2] > 0 && a[3] > 0)
            return Rect{int32_t(a[0]), int32_t(a[1]), int32_t(a[0] + a[2]), int32_t(a[1] + a[3])};
    }
    return std::nullopt;
}

Point QtDesktop::CursorPos() {
    QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

std::vector<DesktopWindow> QtDesktop::Windows() {
    std::vector<DesktopWindow> out;
    for (x11::XWindow w : Stacking()) out.push_back(Describe(w));
    return out;
}

std::optional<DesktopWindow> QtDesktop::Window(WindowId id) {
    if (!id || !x11::OuterRect(x11::XWindow(id))) return std::nullopt;
    return Describe(x11::XWindow(id));
}

WindowId QtDesktop::Foreground() {
    std::vector<unsigned long> active = x11::WindowProperty(x11::Root(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : WindowId(active[0]);
}

WindowId QtDesktop::Below(WindowId id) {
    std::vector<x11::XWindow> order = Stacking();
    auto it = std::find(order.begin(), order.end(), x11::XWindow(id));
    if (it == order.end() || ++it == order.end()) return 0;
    return WindowId(*it);
}

WindowId QtDesktop::FindByTitle(const std::string& title) {
    for (x11::XWindow w : Stacking())
        if (ToCp1252(QString::fromStdString(x11::Utf8Title(w))) == title) return WindowId(w);
    return 0;
}

void QtDesktop::RestoreWindow(WindowId id) {
    // Activation de-iconifies under EWMH window managers.
    x11::RequestActivate(x11::XWindow(id));
}

void QtDesktop::ActivateWindow(WindowId id) {
    x11::RequestActivate(x11::XWindow(id));
}

void QtDesktop::RedrawAll() {
    // The X server exposes what a closed window covered by itself; flushing
    // makes sure our last requests (unmap, shape) have reached it.
    x11::Flush();
}

}  // namespace vz::qt
