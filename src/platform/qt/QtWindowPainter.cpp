#include "platform/qt/QtWindowPainter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <vector>

namespace vz::qt::x11 {

namespace {

Display* AsDisplay(void* d) {
    return static_cast<Display*>(d);
}

GC AsGc(void* gc) {
    return static_cast<GC>(gc);
}

// Image pixels are little-endian 0xAARRGGBB words: exactly a 32-bit
// ZPixmap of a 24-bit true-colour visual, whose top byte the server ignores.
// Xlib swaps the bytes itself for a server of the other byte order.
XImage ViewOf(const Image& image) {
    XImage x{};
    x.width = image.Width();
    x.height = image.Height();
    x.format = ZPixmap;
    x.data = reinterpret_cast<char*>(const_cast<Argb*>(image.Pixels().data()));  // only read
    x.byte_order = LSBFirst;
    x.bitmap_unit = 32;
    x.bitmap_bit_order = LSBFirst;
    x.bitmap_pad = 32;
    x.depth = 24;
    x.bytes_per_line = image.Width() * 4;
    x.bits_per_pixel = 32;
    x.red_mask = 0xFF0000;
    x.green_mask = 0x00FF00;
    x.blue_mask = 0x0000FF;
    XInitImage(&x);
    return x;
}

// The part of `area` inside the image.
Rect Clip(const Rect& area, const Image& image) {
    return Rect{std::max(area.left, 0), std::max(area.top, 0),
                std::min(area.right, image.Width()), std::min(area.bottom, image.Height())};
}

}  // namespace

std::unique_ptr<WindowPainter> WindowPainter::For(XWindow window) {
    auto* d = static_cast<Display*>(DisplayHandle());
    if (!d || !window) return nullptr;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, window, &a) || a.depth != 24 || !a.visual) return nullptr;
    const Visual* v = a.visual;
    if (v->c_class != TrueColor || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 ||
        v->blue_mask != 0xFF)
        return nullptr;
    GC gc = XCreateGC(d, window, 0, nullptr);
    if (!gc) return nullptr;
    XSetGraphicsExposures(d, gc, False);
    // The server repaints uncovered parts from the background: exposure
    // events would only wake the program for nothing.
    XSelectInput(d, window, a.your_event_mask & ~ExposureMask);
    return std::unique_ptr<WindowPainter>(new WindowPainter(d, window, gc));
}

WindowPainter::WindowPainter(void* display, XWindow window, void* gc)
    : display_(display), window_(window), gc_(gc) {}

WindowPainter::~WindowPainter() {
    Display* d = AsDisplay(display_);
    for (auto& [key, kept] : kept_) XFreePixmap(d, kept.pixmap);
    if (own_) XFreePixmap(d, own_);
    XFreeGC(d, AsGc(gc_));
    XFlush(d);
}

void WindowPainter::Show(const std::shared_ptr<const Image>& picture) {
    if (!picture || picture->IsEmpty()) return;
    unsigned long pixmap = PixmapFor(picture);
    if (!pixmap) {
        Put(*picture, Rect{0, 0, picture->Width(), picture->Height()});
        return;
    }
    if (pixmap == background_) return;  // already on screen
    SetBackground(pixmap);
    XClearWindow(AsDisplay(display_), window_);
}

void WindowPainter::Put(const Image& image, const Rect& area) {
    if (image.IsEmpty()) return;
    Display* d = AsDisplay(display_);
    Rect r = Clip(area, image);
    if (!own_ || ownWidth_ != image.Width() || ownHeight_ != image.Height()) {
        if (own_) XFreePixmap(d, own_);
        own_ = XCreatePixmap(d, window_, unsigned(image.Width()), unsigned(image.Height()), 24);
        ownWidth_ = image.Width();
        ownHeight_ = image.Height();
        r = Rect{0, 0, image.Width(), image.Height()};
    }
    if (!r.IsEmpty()) {
        XImage x = ViewOf(image);
        XPutImage(d, own_, AsGc(gc_), &x, r.left, r.top, r.left, r.top, unsigned(r.Width()),
                  unsigned(r.Height()));
    }
    if (background_ != own_) {
        SetBackground(own_);
        XClearWindow(d, window_);
    } else if (!r.IsEmpty()) {
        XClearArea(d, window_, r.left, r.top, unsigned(r.Width()), unsigned(r.Height()), False);
    }
}

void WindowPainter::Refresh(const Rect& area) {
    if (area.IsEmpty() || !background_) return;
    XClearArea(AsDisplay(display_), window_, area.left, area.top, unsigned(area.Width()),
               unsigned(area.Height()), False);
}

void WindowPainter::SetBackground(unsigned long pixmap) {
    // The server keeps its own reference: the pixmap may be freed while it
    // is the background.
    XSetWindowBackgroundPixmap(AsDisplay(display_), window_, pixmap);
    background_ = pixmap;
}

void WindowPainter::Flush() {
    x11::Flush();
}

unsigned long WindowPainter::PixmapFor(const std::shared_ptr<const Image>& picture) {
    const Image* key = picture.get();
    auto it = kept_.find(key);
    // The address alone could be a new picture where a freed one was.
    if (it != kept_.end() && it->second.picture.lock() != picture) {
        Release(key);
        it = kept_.end();
    }
    if (it != kept_.end()) {
        it->second.lastUse = ++useClock_;
        return it->second.pixmap;
    }
    size_t bytes = picture->Pixels().size() * sizeof(Argb);
    if (bytes > kKeptBytesLimit) return 0;
    DropStale(bytes);
    Display* d = AsDisplay(display_);
    Pixmap pixmap = XCreatePixmap(d, window_, unsigned(picture->Width()),
                                  unsigned(picture->Height()), 24);
    if (!pixmap) return 0;
    XImage x = ViewOf(*picture);
    XPutImage(d, pixmap, AsGc(gc_), &x, 0, 0, 0, 0, unsigned(picture->Width()),
              unsigned(picture->Height()));
    ++uploads_;
    kept_[key] = Kept{picture, pixmap, bytes, ++useClock_};
    keptBytes_ += bytes;
    return pixmap;
}

void WindowPainter::Release(const Image* key) {
    auto it = kept_.find(key);
    if (it == kept_.end()) return;
    XFreePixmap(AsDisplay(display_), it->second.pixmap);
    if (it->second.pixmap == background_) background_ = 0;  // its id may come back
    keptBytes_ -= it->second.bytes;
    kept_.erase(it);
}

// Frees the pixmaps of pictures nobody holds any more, then the least
// recently shown ones until `incoming` more bytes fit under the cap.
void WindowPainter::DropStale(size_t incoming) {
    std::vector<const Image*> gone;
    for (auto& [key, kept] : kept_)
        if (kept.picture.expired()) gone.push_back(key);
    for (const Image* key : gone) Release(key);
    while (!kept_.empty() && keptBytes_ + incoming > kKeptBytesLimit) {
        auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        Release(oldest->first);
    }
}

}  // namespace vz::qt::x11
