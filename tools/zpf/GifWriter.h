#pragma once
// Animated GIF output for previews: one shared palette for the whole
// animation (so colours do not flicker between frames) and one palette entry
// kept for the transparent background.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "PngImage.h"

namespace zpf {

class EGifWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct GifFrame {
    RgbaImage image;     // pixels with alpha below 128 are background
    uint16_t delay = 0;  // hundredths of a second
};

// The GIF file's bytes. `plays` is the number of times the animation plays;
// 0 plays forever.
std::vector<uint8_t> EncodeAnimatedGif(uint32_t width, uint32_t height,
                                       const std::vector<GifFrame>& frames, uint32_t plays);

// Reduces the opaque colours of all frames to at most `maxColors` entries
// (median cut, weighted by how often each colour occurs). Exposed for tests.
std::vector<uint32_t> BuildPalette(const std::vector<GifFrame>& frames, size_t maxColors);

}  // namespace zpf
