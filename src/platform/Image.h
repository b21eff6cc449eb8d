#pragma once
// A raster image of 32-bit pixels 0xAARRGGBB, row-major, top row first. It is
// the common currency between the core and both backends: window surfaces,
// balloon pictures, canvases, menu images and the tray icon are all Images.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Geometry.h"

namespace vz {

using Argb = uint32_t;

constexpr Argb kOpaqueBlack = 0xFF000000u;
constexpr Argb kOpaqueWhite = 0xFFFFFFFFu;

// Scripts and packages speak Windows colours (0x00BBGGRR); images speak ARGB.
constexpr Argb ArgbFromWindowsColor(uint32_t bgr) {
    return 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}
constexpr uint32_t WindowsColorFromArgb(Argb c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

class Image {
public:
    Image() = default;
    // Negative sizes count as 0.
    Image(int32_t width, int32_t height, Argb fill = 0);
    // Takes the pixels as they are; a vector of another length than
    // width x height gives an empty image.
    Image(int32_t width, int32_t height, std::vector<Argb>&& pixels);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    bool InBounds(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }

    // Out-of-bounds reads give 0, out-of-bounds writes do nothing.
    Argb Pixel(int32_t x, int32_t y) const {
        return InBounds(x, y) ? pixels_[size_t(y) * size_t(width_) + size_t(x)] : 0;
    }
    void SetPixel(int32_t x, int32_t y, Argb c) {
        if (InBounds(x, y)) pixels_[size_t(y) * size_t(width_) + size_t(x)] = c;
    }

    // Changes the size keeping the pixels that still fit (top-left anchored);
    // new area takes the fill colour.
    void Resize(int32_t width, int32_t height, Argb fill = 0);
    void Fill(Argb c);
    // Copies src with its top-left at (x, y), clipped, without blending.
    void CopyFrom(const Image& src, int32_t x, int32_t y);

    const std::vector<Argb>& Pixels() const { return pixels_; }
    std::vector<Argb>& Pixels() { return pixels_; }
    friend bool operator==(const Image&, const Image&) = default;

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<Argb> pixels_;
};

}  // namespace vz
