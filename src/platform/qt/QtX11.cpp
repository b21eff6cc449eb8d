#include "platform/qt/QtX11.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>

namespace vz::qt::x11 {

namespace {

Display* Dpy() {
    if (!qGuiApp) return nullptr;
    auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x ? x->display() : nullptr;
}

// Reads a format-32 property as longs (Xlib hands 32-bit items as longs).
std::vector<unsigned long> LongProperty(XWindow w, const char* property, ::Atom type) {
    std::vector<unsigned long> out;
    Display* d = Dpy();
    if (!d || !w) return out;
    ::Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, AtomOf(property), 0, 65536, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && format == 32) {
        const unsigned long* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data) XFree(data);
    return out;
}

// Errors about windows that vanished between listing and asking are normal
// on a live desktop; they must not end the program.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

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

unsigned long AtomOf(const char* name) {
    Display* d = Dpy();
    return d ? XInternAtom(d, name, False) : 0;
}

void Flush() {
    if (Display* d = Dpy()) XFlush(d);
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

void SetNetWmState(XWindow w, const char* state, bool on, bool mapped) {
    Display* d = Dpy();
    if (!d || !w) return;
    ::Atom stateAtom = AtomOf(state);
    if (mapped) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = AtomOf("_NET_WM_STATE");
        e.xclient.format = 32;
        e.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
        e.xclient.data.l[1] = long(stateAtom);
        e.xclient.data.l[3] = 1;  // from a normal application
        XSendEvent(d, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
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
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = AtomOf("_NET_ACTIVE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // a pager-like request: the window manager obeys it
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
}

std::optional<Box> OuterRect(XWindow w) {
    Display* d = Dpy();
    if (!d || !w) return std::nullopt;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return std::nullopt;
    int x = 0, y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(d, w, Root(), 0, 0, &x, &y, &child)) return std::nullopt;
    Box box{x, y, x + a.width, y + a.height};
    std::vector<unsigned long> extents = CardinalProperty(w, "_NET_FRAME_EXTENTS");
    if (extents.size() == 4) {  // left, right, top, bottom
        box.left -= int32_t(extents[0]);
        box.right += int32_t(extents[1]);
        box.top -= int32_t(extents[2]);
        box.bottom += int32_t(extents[3]);
    }
    return box;
}

bool WindowViewable(XWindow w) {
    Display* d = Dpy();
    if (!d || !w) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return false;
    return a.map_state == IsViewable;
}

void SetShape(XWindow w, const std::vector<Span>& spans) {
    Display* d = Dpy();
    if (!d || !w) return;
    // One rectangle per run of rows with the same single span: frame shapes
    // come row by row, and most rows repeat the one above.
    std::vector<XRectangle> rects;
    rects.reserve(spans.size());
    for (size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        if (s.right <= s.left) continue;
        bool alone = (i == 0 || spans[i - 1].y != s.y) &&
                     (i + 1 == spans.size() || spans[i + 1].y != s.y);
        if (alone && !rects.empty() && i > 0 && spans[i - 1].y + 1 == s.y &&
            spans[i - 1].left == s.left && spans[i - 1].right == s.right &&
            (i < 2 || spans[i - 2].y != spans[i - 1].y) &&
            rects.back().y + rects.back().height == s.y && rects.back().x == s.left) {
            ++rects.back().height;
            continue;
        }
        XRectangle r;
        r.x = short(std::clamp(s.left, -32768, 32767));
        r.y = short(std::clamp(s.y, -32768, 32767));
        r.width = (unsigned short)std::clamp(s.right - s.left, 0, 65535);
        r.height = 1;
        rects.push_back(r);
    }
    XShapeCombineRectangles(d, w, ShapeBounding, 0, 0, rects.data(), int(rects.size()), ShapeSet,
                            Unsorted);
    XFlush(d);
}

void DrawOpaquePixels(XWindow w, const ImageView& image, int32_t x, int32_t y) {
    Display* d = Dpy();
    if (!d || !w) return;
    GC gc = XCreateGC(d, w, 0, nullptr);
    for (int32_t row = 0; row < image.height; ++row)
        for (int32_t col = 0; col < image.width; ++col) {
            uint32_t c = image.pixels[size_t(row) * size_t(image.width) + size_t(col)];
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
    XShapeCombineMask(d, w, ShapeBounding, 0, 0, None, ShapeSet);
    XFlush(d);
}

std::vector<Box> ShapeRectangles(XWindow w) {
    std::vector<Box> out;
    Display* d = Dpy();
    if (!d || !w) return out;
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
    for (int i = 0; rects && i < count; ++i)
        out.push_back(Box{rects[i].x, rects[i].y, rects[i].x + rects[i].width,
                          rects[i].y + rects[i].height});
    if (rects) XFree(rects);
    return out;
}

}  // namespace vz::qt::x11
