/*
 * Gives the rest of the Qt backend its X11 access through Xlib on the display Qt already has open.
 * Each call takes the Display from Dpy(), which redoes the native look-up only when the
 * application object changes, and the public calls do nothing or answer empty, zero or 0xFFFFFFFF
 * when there is none. Property reads share LongProperty, and window manager requests go as root
 * client messages through SendToWindowManager. Flush and FlushSoon share flushPending, so a flush
 * deferred to the event loop is skipped once an explicit Flush has already sent the queue. Root
 * property changes reach callers through one native event filter that is created on the first
 * WatchRootProperty.
 */
#include "platform/qt/QtX11.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <xcb/xcb.h>
#include <algorithm>
#include <initializer_list>
#include <map>

namespace vz::qt::x11 {

namespace {

// Asked for on every request, so the look-up through Qt's native interface
// (a cast and string compares) is made once per application object.
Display* Dpy() {
    // Keyed by the application object, so an application created after an earlier one was
    // destroyed gets its own display; a null qGuiApp caches a null display.
    static const QGuiApplication* app = nullptr;
    static Display* display = nullptr;
    if (qGuiApp != app) {
        app = qGuiApp;
        auto* x = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        display = x ? x->display() : nullptr;
    }
    return display;
}

// Set by FlushSoon and cleared by Flush; the aboutToBlock hook flushes only while it is set.
bool flushPending = false;

// Reads a format-32 property as longs (Xlib hands 32-bit items as longs).
std::vector<unsigned long> LongProperty(XWindow w, const char* property, ::Atom type) {
    std::vector<unsigned long> out;
    Display* d = Dpy();
    if (!d || !w) return out;
    ::Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units, so up to 256 KB is read. The format check matters
    // because only format-32 data comes back as an array of longs.
    if (XGetWindowProperty(d, w, AtomOf(property), 0, 65536, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    // Xlib may return a buffer even when the format test fails, so it is freed on every path.
    if (data) XFree(data);
    return out;
}

// Errors about windows that vanished between listing and asking are normal
// on a live desktop; they must not end the program.
int IgnoreErrors(Display*, XErrorEvent*) {
    // Returning 0 lets Xlib carry on. The handler is process-wide, so every later Xlib error is
    // swallowed, not only those about vanished windows.
    return 0;
}

}  // namespace

// The error handler goes in on the first call that finds a display. It goes in only through
// Available, and DisplayHandle calls Available so code using Xlib directly gets it too.
bool Available() {
    static bool installed = false;
    Display* d = Dpy();
    if (d && !installed) {
        XSetErrorHandler(IgnoreErrors);
        installed = true;
    }
    return d != nullptr;
}

void* DisplayHandle() {
    return Available() ? Dpy() : nullptr;
}

XWindow Root() {
    Display* d = Dpy();
    return d ? DefaultRootWindow(d) : 0;
}

// False for only_if_exists makes the server create a missing atom, so every name gets a nonzero
// atom while a display is there.
unsigned long AtomOf(const char* name) {
    Display* d = Dpy();
    return d ? XInternAtom(d, name, False) : 0;
}

void Flush() {
    // Cleared before flushing so a pending aboutToBlock hook finds nothing left to do.
    flushPending = false;
    if (Display* d = Dpy()) XFlush(d);
}

void FlushSoon() {
    Display* d = Dpy();
    if (!d) return;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    // With no event loop there is no wait to hook, so the requests are sent at once.
    if (!dispatcher) {
        XFlush(d);
        return;
    }
    // Connected once per dispatcher. A new dispatcher gets its own connection, and the flag makes
    // repeated calls before one wait cost a single flush.
    static QAbstractEventDispatcher* hooked = nullptr;
    if (hooked != dispatcher) {
        hooked = dispatcher;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
            if (flushPending) Flush();
        });
    }
    flushPending = true;
}

namespace {

// Property changes on the root window, as Qt reads them off the connection.
class RootPropertyFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // Masking off the top bit also accepts PropertyNotify events that another client sent with
        // XSendEvent.
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
        auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (notify->window != root) return false;
        // A multimap keeps several callbacks for one atom, and they run in the order they were
        // added.
        auto range = watchers.equal_range(notify->atom);
        for (auto it = range.first; it != range.second; ++it) it->second();
        return false;  // Qt watches some of the same properties
    }
    XWindow root = 0;
    std::multimap<unsigned long, std::function<void()>> watchers;
};

}  // namespace

bool WatchRootProperty(const char* property, std::function<void()> changed) {
    Display* d = Dpy();
    if (!d || !QCoreApplication::instance()) return false;
    static RootPropertyFilter* filter = nullptr;
    if (!filter) {
        filter = new RootPropertyFilter;  // lives as long as the application
        // The filter keeps the root of the display found on the first call, and later calls add
        // only watchers.
        filter->root = DefaultRootWindow(d);
        QCoreApplication::instance()->installNativeEventFilter(filter);
        XWindowAttributes a{};
        XGetWindowAttributes(d, filter->root, &a);
        // XSelectInput replaces this client's whole mask on the root, so the mask already selected
        // is kept and PropertyChangeMask is added to it.
        XSelectInput(d, filter->root, a.your_event_mask | PropertyChangeMask);
        XFlush(d);
    }
    filter->watchers.emplace(AtomOf(property), std::move(changed));
    return true;
}

void SetCardinalProperty(XWindow w, const char* property,
                         const std::vector<unsigned long>& values) {
    Display* d = Dpy();
    if (!d || !w) return;
    // Format 32 with Xlib takes an array of longs, and the count is in items, not bytes; the flush
    // makes the change reach the server at once.
    XChangeProperty(d, w, AtomOf(property), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), int(values.size()));
    XFlush(d);
}

void SetAtomProperty(XWindow w, const char* property, const std::vector<std::string>& names) {
    Display* d = Dpy();
    if (!d || !w) return;
    std::vector<unsigned long> atoms;
    // Each name is interned, so names the server has not seen yet are created as atoms.
    for (const std::string& name : names) atoms.push_back(AtomOf(name.c_str()));
    XChangeProperty(d, w, AtomOf(property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
    XFlush(d);
}

std::vector<unsigned long> CardinalProperty(XWindow w, const char* property) {
    return LongProperty(w, property, XA_CARDINAL);
}

std::vector<unsigned long> WindowProperty(XWindow w, const char* property) {
    return LongProperty(w, property, XA_WINDOW);
}

std::vector<unsigned long> AtomProperty(XWindow w, const char* property) {
    return LongProperty(w, property, XA_ATOM);
}

std::string Utf8Title(XWindow w) {
    Display* d = Dpy();
    if (!d || !w) return {};
    std::string out;
    ::Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The UTF-8 name is read up to 16 KB; any other type or format leaves out empty and falls
    // through to WM_NAME.
    if (XGetWindowProperty(d, w, AtomOf("_NET_WM_NAME"), 0, 4096, False, AtomOf("UTF8_STRING"),
                           &actualType, &format, &count, &after, &data) == Success &&
        data && format == 8)
        out.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    if (!out.empty()) return out;
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        // WM_NAME is Latin-1; hand it on as UTF-8 like the EWMH name.
        out = QString::fromLatin1(name).toStdString();
        XFree(name);
    }
    return out;
}

namespace {

// An EWMH request about a client window: a format-32 client message to the
// root window, where the window manager listens.
void SendToWindowManager(XWindow w, const char* type, std::initializer_list<long> data) {
    // Value-initialised, so data slots that are not given are sent as zero; callers have already
    // checked the display.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = AtomOf(type);
    e.xclient.format = 32;
    int i = 0;
    for (long value : data) e.xclient.data.l[i++] = value;
    // The redirect and notify masks on the root reach the window manager, which listens there for
    // EWMH requests.
    XSendEvent(Dpy(), Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

}  // namespace

void SetNetWmState(XWindow w, const char* state, bool on, bool mapped) {
    Display* d = Dpy();
    if (!d || !w) return;
    ::Atom stateAtom = AtomOf(state);
    if (mapped) {
        // _NET_WM_STATE_ADD / _REMOVE; the last 1: from a normal application.
        SendToWindowManager(w, "_NET_WM_STATE", {on ? 1 : 0, long(stateAtom), 0, 1});
    } else {
        // Removing the atom before appending keeps it from appearing twice: with [A, B], turning B
        // on gives [A, B] and turning it off gives [A].
        std::vector<unsigned long> atoms = AtomProperty(w, "_NET_WM_STATE");
        std::erase(atoms, stateAtom);
        if (on) atoms.push_back(stateAtom);
        XChangeProperty(d, w, AtomOf("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), int(atoms.size()));
    }
    XFlush(d);
}

void RequestActivate(XWindow w) {
    Display* d = Dpy();
    if (!d || !w) return;
    // A pager-like request (2): the window manager obeys it.
    SendToWindowManager(w, "_NET_ACTIVE_WINDOW", {2, CurrentTime});
    XFlush(d);
}

void RestackBelow(XWindow w, XWindow sibling) {
    Display* d = Dpy();
    if (!d || !w || !sibling) return;
    // _NET_SUPPORTED is read on every call, which costs one round trip to the server.
    std::vector<unsigned long> supported = AtomProperty(Root(), "_NET_SUPPORTED");
    if (std::find(supported.begin(), supported.end(), AtomOf("_NET_RESTACK_WINDOW")) !=
        supported.end()) {
        SendToWindowManager(w, "_NET_RESTACK_WINDOW", {2, long(sibling), Below});
    } else {
        XWindowChanges changes{};
        changes.sibling = sibling;
        changes.stack_mode = Below;
        // XReconfigureWMWindow sends a ConfigureRequest to the window manager for a managed window
        // instead of restacking it directly.
        XReconfigureWMWindow(d, w, DefaultScreen(d), CWSibling | CWStackMode, &changes);
    }
    XFlush(d);
}

std::optional<Box> OuterRect(XWindow w) {
    Display* d = Dpy();
    if (!d || !w) return std::nullopt;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return std::nullopt;
    int x = 0, y = 0;
    ::Window child = 0;
    // XTranslateCoordinates gives the client's top-left corner in root coordinates; right and
    // bottom below are exclusive.
    if (!XTranslateCoordinates(d, w, Root(), 0, 0, &x, &y, &child)) return std::nullopt;
    Box box{x, y, x + a.width, y + a.height};
    std::vector<unsigned long> extents = CardinalProperty(w, "_NET_FRAME_EXTENTS");
    // With the client at 100,50 sized 200 by 100 and extents 1,1,20,1, the box is 99,30 to
    // 301,151.
    if (extents.size() == 4) {  // left, right, top, bottom
        box.left -= int32_t(extents[0]);
        box.right += int32_t(extents[1]);
        box.top -= int32_t(extents[2]);
        box.bottom += int32_t(extents[3]);
    }
    return box;
}

void RaiseAbove(const std::vector<XWindow>& windows, XWindow lowest) {
    Display* d = Dpy();
    if (!d || !lowest) return;
    std::vector<Window> order;  // top to bottom
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!windows.empty() && XQueryTree(d, Root(), &root, &parent, &children, &count)) {
        // Walking backward gives top to bottom. Only listed windows are kept, so they keep their
        // present stacking among themselves, not the order of the vector.
        for (unsigned i = count; i-- > 0;)  // the server lists them bottom to top
            if (std::find(windows.begin(), windows.end(), XWindow(children[i])) != windows.end())
                order.push_back(children[i]);
        if (children) XFree(children);
    }
    // If the vector is empty or the query fails, only `lowest` is raised.
    order.push_back(lowest);
    XRaiseWindow(d, order.front());
    // XRestackWindows puts each window directly below the one before it, so the set goes on top in
    // order, with `lowest` under the rest.
    if (order.size() > 1) XRestackWindows(d, order.data(), int(order.size()));
    XFlush(d);
}

bool WindowViewable(XWindow w) {
    Display* d = Dpy();
    if (!d || !w) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return false;
    // IsViewable also needs every ancestor to be mapped, not only the window itself.
    return a.map_state == IsViewable;
}

std::vector<XWindow> WindowTree(int depth) {
    std::vector<XWindow> out;
    Display* d = Dpy();
    if (!d) return out;
    // A stack of windows with their depth. Each child is appended when its parent is expanded, so
    // parents always come first; depth 0 gives an empty list and depth 1 gives only the root's
    // children.
    std::vector<std::pair<XWindow, int>> pending{{Root(), 0}};
    while (!pending.empty()) {
        auto [w, level] = pending.back();
        pending.pop_back();
        if (level >= depth) continue;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(d, w, &root, &parent, &children, &count)) continue;
        for (unsigned int i = 0; i < count; ++i) {
            out.push_back(children[i]);
            pending.push_back({children[i], level + 1});
        }
        if (children) XFree(children);
    }
    return out;
}

bool TilingWindowManager() {
    static const char* const kTiling[] = {"i3",           "bspwm", "awesome",  "xmonad", "dwm",
                                          "herbstluftwm", "qtile", "spectrwm", "LG3D"};
    std::vector<unsigned long> check = WindowProperty(Root(), "_NET_SUPPORTING_WM_CHECK");
    if (check.empty()) return false;
    // The name is compared exactly, including case, against the check window's title.
    std::string name = Utf8Title(XWindow(check[0]));
    for (const char* tiling : kTiling)
        if (name == tiling) return true;
    return false;
}

void SetShape(XWindow w, const std::vector<Span>& spans) {
    Display* d = Dpy();
    if (!d || !w) return;
    // One rectangle per run of rows with the same single span: frame shapes
    // come row by row, and most rows repeat the one above.
    std::vector<XRectangle> rects;
    rects.reserve(spans.size());
    // A single nonempty span on its row grows the last rectangle when the row above held one
    // identical span that ended there. Three rows of [5,20) at y 10 to 12 give one rectangle
    // 5,10,15x3, while rows with two spans get one-pixel-high rectangles.
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        // Empty spans are dropped, and if all are dropped the shape is empty: nothing of the
        // window shows and it takes no input.
        if (s.right <= s.left) continue;
        bool alone =
            (i == 0 || spans[i - 1].y != s.y) && (i + 1 == spans.size() || spans[i + 1].y != s.y);
        if (alone && !rects.empty() && i > 0 && spans[i - 1].y + 1 == s.y &&
            spans[i - 1].left == s.left && spans[i - 1].right == s.right &&
            (i < 2 || spans[i - 2].y != spans[i - 1].y) &&
            rects.back().y + rects.back().height == s.y && rects.back().x == s.left) {
            ++rects.back().height;
            continue;
        }
        XRectangle r;
        // XRectangle holds 16-bit fields, so coordinates are clamped to short and widths to
        // unsigned short.
        r.x = short(std::clamp(s.left, -32768, 32767));
        r.y = short(std::clamp(s.y, -32768, 32767));
        r.width = (unsigned short)std::clamp(s.right - s.left, 0, 65535);
        r.height = 1;
        rects.push_back(r);
    }
    XShapeCombineRectangles(d, w, ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet,
                            Unsorted);
    FlushSoon();
}

uint32_t ScreenPixel(int32_t x, int32_t y) {
    Display* d = Dpy();
    if (!d) return 0xFFFFFFFFu;
    // XSync waits until the server has carried out every earlier request, so the pixel read back
    // reflects them.
    XSync(d, False);
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFFu;
    // Only the low 24 bits are kept, so 0xFFFFFFFF can never be a real answer.
    uint32_t pixel = uint32_t(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

void ClearToBlack(XWindow w) {
    Display* d = Dpy();
    if (!d || !w) return;
    XSetWindowBackground(d, w, BlackPixel(d, DefaultScreen(d)));
    XClearWindow(d, w);
    XFlush(d);
}

void DrawOpaquePixels(XWindow w, const ImageView& image, int32_t x, int32_t y) {
    Display* d = Dpy();
    if (!d || !w) return;
    GC gc = XCreateGC(d, w, 0, nullptr);
    for (int32_t row = 0; row < image.height; ++row)
        for (int32_t col = 0; col < image.width; ++col) {
            uint32_t c = image.pixels[size_t(row) * size_t(image.width) + size_t(col)];
            // Alpha of 0x80 or more counts as opaque: 0x80112233 is drawn and 0x7F112233 is
            // skipped.
            if ((c >> 24) < 0x80) continue;
            XSetForeground(d, gc, c & 0xFFFFFFu);  // TrueColor: 0xRRGGBB is the pixel value
            XDrawPoint(d, w, gc, x + col, y + row);
        }
    XFreeGC(d, gc);
    XFlush(d);
}

void ClearShape(XWindow w) {
    Display* d = Dpy();
    if (!d || !w) return;
    // A None mask removes the bounding shape, giving the window back its whole rectangle.
    XShapeCombineMask(d, w, ShapeBounding, 0, 0, None, ShapeSet);
    FlushSoon();
}

std::vector<Box> ShapeRectangles(XWindow w) {
    std::vector<Box> out;
    Display* d = Dpy();
    if (!d || !w) return out;
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
    for (int i = 0; rects && i < count; ++i)
        out.push_back(
            Box{rects[i].x, rects[i].y, rects[i].x + rects[i].width, rects[i].y + rects[i].height});
    if (rects) XFree(rects);
    return out;
}

}  // namespace vz::qt::x11
