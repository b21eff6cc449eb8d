// e2e_xprobe: what the end-to-end scripts cannot ask xdotool.
//   e2e_xprobe shape WINDOW        the window's bounding shape as row spans,
//                                  one "y left right" line each (right excluded)
//   e2e_xprobe inside WINDOW X Y   "in" when the window-relative pixel lies in
//                                  the window's bounding shape, else "out"
//   e2e_xprobe catch X Y W H SECS  maps a plain window there, prints "ready",
//                                  then "press X Y" for the first button press
//                                  it receives (exit 0), or exits 1 after SECS
//   e2e_xprobe presses X Y W H SECS COUNT
//                                  as catch, but waits for COUNT presses and
//                                  prints "press BUTTON X Y TIME_MS" for each
//   e2e_xprobe close WINDOW        asks the window to close, as a window
//                                  manager's close button does
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

int Shape(Display* d, Window w) {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
    std::map<int, std::set<int>> rows;
    for (int i = 0; i < count; ++i)
        for (int y = rects[i].y; y < rects[i].y + rects[i].height; ++y)
            for (int x = rects[i].x; x < rects[i].x + rects[i].width; ++x) rows[y].insert(x);
    if (rects) XFree(rects);
    for (const auto& [y, xs] : rows) {
        int start = *xs.begin(), last = start;
        for (int x : xs) {
            if (x > last + 1) {
                std::printf("%d %d %d\n", y, start, last + 1);
                start = x;
            }
            last = x;
        }
        std::printf("%d %d %d\n", y, start, last + 1);
    }
    return 0;
}

int Inside(Display* d, Window w, int x, int y) {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(d, w, ShapeBounding, &count, &ordering);
    bool in = false;
    for (int i = 0; i < count && !in; ++i)
        in = x >= rects[i].x && x < rects[i].x + rects[i].width && y >= rects[i].y &&
             y < rects[i].y + rects[i].height;
    if (rects) XFree(rects);
    std::printf("%s\n", in ? "in" : "out");
    return 0;
}

int Catch(Display* d, int x, int y, int w, int h, int seconds, int count, bool detailed) {
    // Unmanaged, so the window manager neither frames nor moves it: its
    // pixels are exactly where asked, below every other window.
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixel = WhitePixel(d, DefaultScreen(d));
    Window win = XCreateWindow(d, DefaultRootWindow(d), x, y, unsigned(w), unsigned(h), 0,
                               CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &attrs);
    XStoreName(d, win, "e2e catcher");
    XSelectInput(d, win, ButtonPressMask | ExposureMask | StructureNotifyMask);
    XMapWindow(d, win);
    XLowerWindow(d, win);
    XFlush(d);
    bool announced = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && !announced) {
                std::printf("ready %lu\n", win);
                std::fflush(stdout);
                announced = true;
            }
            if (e.type == ButtonPress) {
                if (detailed)
                    std::printf("press %u %d %d %lu\n", e.xbutton.button, e.xbutton.x_root,
                                e.xbutton.y_root, e.xbutton.time);
                else
                    std::printf("press %d %d\n", e.xbutton.x_root, e.xbutton.y_root);
                std::fflush(stdout);  // before any exit-time check can end the process
                if (--count <= 0) return 0;
            }
        }
        struct timespec ts{0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
    return 1;
}

int Close(Display* d, Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XSync(d, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "e2e_xprobe: no display\n");
        return 2;
    }
    if (argc == 3 && std::strcmp(argv[1], "shape") == 0)
        return Shape(d, Window(std::strtoul(argv[2], nullptr, 0)));
    if (argc == 5 && std::strcmp(argv[1], "inside") == 0)
        return Inside(d, Window(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]), std::atoi(argv[4]));
    if (argc == 7 && std::strcmp(argv[1], "catch") == 0)
        return Catch(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                     std::atoi(argv[5]), std::atoi(argv[6]), 1, false);
    if (argc == 8 && std::strcmp(argv[1], "presses") == 0)
        return Catch(d, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                     std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]), true);
    if (argc == 3 && std::strcmp(argv[1], "close") == 0)
        return Close(d, Window(std::strtoul(argv[2], nullptr, 0)));
    std::fprintf(stderr,
                 "usage: e2e_xprobe shape WINDOW | inside WINDOW X Y | catch X Y W H SECONDS"
                 " | presses X Y W H SECONDS COUNT | close WINDOW\n");
    return 2;
}
