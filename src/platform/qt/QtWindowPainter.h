#pragma once
// Puts pictures into one X window with Xlib, bypassing Qt's backing store.
// What the window shows is its background pixmap: the server itself paints
// every part that gets uncovered (a shape that grows, a window moved away),
// so the window needs no exposure events and no paint round through the
// toolkit. A shared picture (a prepared animation frame) is sent to the
// server once and kept there as a pixmap while its owner keeps the picture:
// showing it again sends no pixels and copies nothing on our side. Other
// pictures (balloons, forms) are sent into a pixmap of the window's own as
// they are repainted.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/qt/QtX11.h"

namespace vz::qt::x11 {

class WindowPainter {
public:
    // Null when the window cannot be drawn this way (no X11, or a visual
    // other than 24-bit true colour); the caller paints through Qt then.
    static std::unique_ptr<WindowPainter> For(XWindow window);
    ~WindowPainter();
    WindowPainter(const WindowPainter&) = delete;
    WindowPainter& operator=(const WindowPainter&) = delete;

    // Shows a shared picture, its top-left at the window's.
    void Show(const std::shared_ptr<const Image>& picture);
    // Shows an image that may change: `area` (image pixels) is what changed
    // since the last Put of an image of the same size.
    void Put(const Image& image, const Rect& area);
    // Paints `area` (window pixels) again from what the window shows.
    void Refresh(const Rect& area);
    void Flush();

    // How many pictures were sent to the server (tests check that showing a
    // kept picture again sends nothing).
    uint64_t Uploads() const { return uploads_; }
    // Server memory held by kept pictures is capped at this many bytes; the
    // least recently shown go first.
    static constexpr size_t kKeptBytesLimit = size_t{48} << 20;

private:
    struct Kept {
        std::weak_ptr<const Image> picture;
        unsigned long pixmap = 0;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    WindowPainter(void* display, XWindow window, void* gc);
    unsigned long PixmapFor(const std::shared_ptr<const Image>& picture);
    void Release(const Image* key);
    void DropStale(size_t incoming);
    void SetBackground(unsigned long pixmap);

    void* display_;
    XWindow window_;
    void* gc_;
    unsigned long background_ = 0;
    unsigned long own_ = 0;  // the pixmap Put draws into, as big as its image
    int32_t ownWidth_ = 0;
    int32_t ownHeight_ = 0;
    std::unordered_map<const Image*, Kept> kept_;
    size_t keptBytes_ = 0;
    uint64_t useClock_ = 0;
    uint64_t uploads_ = 0;
};

}  // namespace vz::qt::x11
