#pragma once
// The 32-bit drawing surface: Width x Height colour-with-alpha pixels, row-major,
// top row first, directly addressable. Frames are drawn into one before they
// reach a window, and canvases blend frames onto one.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vz {

// 0xAARRGGBB; in memory the bytes blue, green, red, alpha. Alpha 255 is opaque.
using TColor32 = uint32_t;

enum class DrawMode { Opaque, Blend };

class TBitmap32 {
public:
    TBitmap32() = default;
    TBitmap32(int width, int height) { SetSize(width, height); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Resizes; every pixel of a resized surface is 0 (transparent black).
    // Negative sizes count as 0.
    void SetSize(int width, int height);

    TColor32* Bits() { return pixels_.data(); }
    const TColor32* Bits() const { return pixels_.data(); }
    TColor32* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const TColor32* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    TColor32 Pixel(int x, int y) const { return Row(y)[x]; }
    void SetPixel(int x, int y, TColor32 c) { Row(y)[x] = c; }
    const std::vector<TColor32>& Pixels() const { return pixels_; }
    // Hands the pixels over; the surface is left empty (0 x 0).
    std::vector<TColor32> TakePixels();

    void Clear(TColor32 color);
    // Fills [x1, x2) x [y1, y2), clipped to the surface.
    void FillRect(int x1, int y1, int x2, int y2, TColor32 color);
    // Draws this surface onto `target` with its top-left corner at (x, y),
    // clipped. Blend mixes by this surface's pixel alpha (source over).
    void DrawTo(TBitmap32& target, int x, int y, DrawMode mode) const;

    // Bumped by every change made through the surface's own operations, so a
    // control showing it knows to repaint.
    uint64_t ChangeCount() const { return changes_; }
    void Changed() { ++changes_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<TColor32> pixels_;
    uint64_t changes_ = 0;
};

// Source-over mix of `src` onto `dst` weighted by the source alpha.
TColor32 BlendPixel(TColor32 src, TColor32 dst);

}  // namespace vz
