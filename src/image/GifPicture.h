#pragma once
// GIF pictures of custom forms: the first frame as an ordinary bitmap and the
// whole animation, each frame composed onto the logical screen the way the
// format's disposal rules say, so an image control can play it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/WindowsBitmap.h"

namespace vz {

struct GifFrame {
    WindowsBitmap bitmap;  // the full logical screen after this frame
    int32_t delayMs = 0;   // how long it stays
};

struct GifPicture {
    std::vector<GifFrame> frames;
    int32_t loops = 1;  // 0: repeats for ever (the usual looping extension)

    bool Empty() const { return frames.empty(); }
    // The frame a still picture shows.
    const WindowsBitmap& First() const { return frames.front().bitmap; }
};

// The smallest delay a frame gets: browsers treat shorter ones the same way,
// and a zero delay would spin an animation.
constexpr int32_t kMinGifDelayMs = 20;

// Decodes a GIF file. Returns false and leaves `out` empty when the data is
// not a GIF, has no frame, or the logical screen is larger than
// kMaxPicturePixels. Frames whose composed pictures would together exceed
// kMaxPicturePixels pixels are dropped (the animation ends before them); a
// file that breaks off after its first frame keeps the frames read so far.
bool DecodeGif(const uint8_t* data, size_t size, GifPicture& out);
inline bool DecodeGif(const Bytes& data, GifPicture& out) {
    return DecodeGif(data.data(), data.size(), out);
}

}  // namespace vz
