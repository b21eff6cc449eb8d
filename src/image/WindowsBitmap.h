#pragma once
// Windows bitmap files (the device-independent bitmap file format): decoding of
// every depth and run-length mode the authoring tool could have stored, and a
// small 24/32-bit writer. Old package layouts keep their frames this way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/WireStream.h"

namespace vz {

// An ordinary bitmap in memory, whatever depth it was stored with.
struct WindowsBitmap {
    int width = 0;
    int height = 0;
    // Depth the picture was stored with (1, 4, 8, 16, 24 or 32); informational.
    int bitsPerPixel = 24;
    // 0xAARRGGBB per pixel, row-major, top row first. The alpha byte only tells
    // whether the file defined the pixel: 255 for every pixel it defines, 0 for
    // pixels it leaves undefined (palette indices past the palette, pixels a
    // run-length picture skips); undefined pixels are 0, transparent black.
    std::vector<uint32_t> pixels;
    // The bitmap's own transparency, as an ordinary bitmap carries it.
    bool transparent = false;
    uint32_t transparentColor = 0;  // Windows colour 0x00BBGGRR

    bool Empty() const { return width == 0 || height == 0; }
    // The Windows colour (0x00BBGGRR) of a pixel.
    uint32_t ColorAt(int x, int y) const;
};

// The largest picture we agree to hold: 64 Mi pixels (an 8192 x 8192 frame). A
// file claiming more is unreadable rather than allowed to eat memory.
constexpr uint64_t kMaxPicturePixels = uint64_t(64) << 20;

// Decodes a Windows bitmap file (with its 14-byte file header). Returns false
// and leaves `out` empty when the data cannot be read: unknown headers, depths
// or compressions, sizes, offsets or palette counts that do not fit the data.
bool DecodeWindowsBitmap(const uint8_t* data, size_t size, WindowsBitmap& out);
inline bool DecodeWindowsBitmap(const Bytes& data, WindowsBitmap& out) {
    return DecodeWindowsBitmap(data.data(), data.size(), out);
}
// The same, but `out.pixels` holds only the band of rows the data defines,
// from row `firstRow` down (empty when it defines none); the rows around it
// are undefined. A run-length file of a few bytes that declares a huge
// picture costs only what its codes describe.
bool DecodeWindowsBitmapBand(const uint8_t* data, size_t size, WindowsBitmap& out, int& firstRow);

// Writes a bitmap file of 24 or 32 bits per pixel (any other depth is written
// as 24), bottom-up unless `topDown`. 32-bit files keep the alpha byte.
Bytes EncodeWindowsBitmap(const WindowsBitmap& bitmap, int bitsPerPixel = 24, bool topDown = false);

}  // namespace vz
