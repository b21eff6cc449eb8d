/*
 * Builds, resizes and copies Images, keeping the pixel vector exactly width x height long; a zero
 * or negative size always leaves a 0 x 0 image with no pixels.
 */
#include "platform/Image.h"

#include <algorithm>
#include <utility>

namespace vz {

Image::Image(int32_t width, int32_t height, Argb fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(size_t(width_) * size_t(height_), fill) {
    // A 0 x 5 request becomes 0 x 0, so it compares equal to a default Image.
    if (width_ == 0 || height_ == 0) width_ = height_ = 0, pixels_.clear();
}

Image::Image(int32_t width, int32_t height, std::vector<Argb>&& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return;
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
}

void Image::Resize(int32_t width, int32_t height, Argb fill) {
    Image next(width, height, fill);
    // Keeps the overlapping top-left block; shrinking 4 x 4 to 2 x 3 keeps columns 0-1 of rows
    // 0-2.
    next.CopyFrom(*this, 0, 0);
    *this = std::move(next);
}

void Image::Fill(Argb c) {
    std::fill(pixels_.begin(), pixels_.end(), c);
}

void Image::CopyFrom(const Image& src, int32_t x, int32_t y) {
    int32_t x0 = std::max(0, x), y0 = std::max(0, y);
    // Clips to both images: x = -2, a source 5 wide and a target 10 wide give x0 = 0 and x1 = 3,
    // read from source column 2; rows with y1 <= y0 simply skip the loop.
    int32_t x1 = std::min(width_, x + src.width_), y1 = std::min(height_, y + src.height_);
    if (x1 <= x0) return;
    for (int32_t row = y0; row < y1; ++row) {
        const Argb* from = &src.pixels_[size_t(row - y) * size_t(src.width_) + size_t(x0 - x)];
        std::copy(from, from + (x1 - x0), &pixels_[size_t(row) * size_t(width_) + size_t(x0)]);
    }
}

}  // namespace vz
