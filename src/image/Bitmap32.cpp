/*
 * Implements sizing, filling and compositing of the pixel surface. Each mutating operation ends by
 * calling Changed, so ChangeCount rises once per call even when clipping leaves nothing drawn.
 */
#include "image/Bitmap32.h"

#include <algorithm>

namespace vz {

std::vector<TColor32> TBitmap32::TakePixels() {
    std::vector<TColor32> out = std::move(pixels_);
    pixels_.clear();
    width_ = height_ = 0;
    Changed();
    return out;
}

void TBitmap32::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // A zero side empties both, so SetSize(5, 0) gives 0 x 0 and both sides are 0 whenever there
    // are no pixels.
    if (width == 0 || height == 0) width = height = 0;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    Changed();
}

void TBitmap32::Clear(TColor32 color) {
    std::fill(pixels_.begin(), pixels_.end(), color);
    Changed();
}

void TBitmap32::FillRect(int x1, int y1, int x2, int y2, TColor32 color) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, width_);
    y2 = std::min(y2, height_);
    // std::max(x1, x2) stops the end from falling before the start after clipping, so x1 8 and x2
    // 3 fill nothing.
    for (int y = y1; y < y2; ++y) std::fill(Row(y) + x1, Row(y) + std::max(x1, x2), color);
    Changed();
}

TColor32 BlendPixel(TColor32 src, TColor32 dst) {
    uint32_t a = src >> 24;
    if (a == 255) return src;
    if (a == 0) return dst;
    uint32_t inv = 255 - a;
    auto mix = [&](int shift) {
        uint32_t s = (src >> shift) & 0xff;
        uint32_t d = (dst >> shift) & 0xff;
        // Adding 127 rounds to the nearest value: a 128, s 255 and d 0 give (32640 + 127) / 255 =
        // 128.
        return ((s * a + d * inv + 127) / 255) << shift;
    };
    uint32_t da = dst >> 24;
    // Alpha a 128 over a destination alpha of 255 gives 128 + (32385 + 127) / 255 = 255.
    uint32_t outA = a + (da * inv + 127) / 255;
    return (outA << 24) | mix(16) | mix(8) | mix(0);
}

void TBitmap32::DrawTo(TBitmap32& target, int x, int y, DrawMode mode) const {
    int sx = std::max(0, -x);
    int sy = std::max(0, -y);
    // The ranges [sx, ex) and [sy, ey) are the source columns and rows that land inside the
    // target; an overlap that is empty or off the target leaves the loops empty.
    int ex = std::min(width_, target.width_ - x);
    int ey = std::min(height_, target.height_ - y);
    for (int row = sy; row < ey; ++row) {
        const TColor32* src = Row(row);
        TColor32* dst = target.Row(row + y) + x;
        if (mode == DrawMode::Opaque) {
            if (ex > sx) std::copy(src + sx, src + ex, dst + sx);
        } else {
            for (int col = sx; col < ex; ++col) dst[col] = BlendPixel(src[col], dst[col]);
        }
    }
    target.Changed();
}

}  // namespace vz
