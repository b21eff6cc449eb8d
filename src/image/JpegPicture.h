#pragma once
// JPEG pictures of custom forms (backgrounds, images, button faces).
#include <cstddef>
#include <cstdint>

#include "image/WindowsBitmap.h"

namespace vz {

// Decodes a JPEG file into an ordinary bitmap (every pixel defined, alpha
// 255). Returns false and leaves `out` empty when the data is not a JPEG the
// decoder can read, claims more than kMaxPicturePixels pixels, or claims
// far more pixels than its bytes could describe. A picture
// whose data simply ends early shows what was decoded, grey below.
bool DecodeJpeg(const uint8_t* data, size_t size, WindowsBitmap& out);
inline bool DecodeJpeg(const Bytes& data, WindowsBitmap& out) {
    return DecodeJpeg(data.data(), data.size(), out);
}

// Encodes a 24-bit JPEG (quality 1 to 100); for tests and the workbench.
Bytes EncodeJpeg(const WindowsBitmap& bitmap, int quality = 90);

}  // namespace vz
