#pragma once
// The pictures of a custom form (background, images, button faces) decoded
// from their stored bytes, ready for the form's window and controls.
#include <cstdint>
#include <vector>

#include "image/WindowsBitmap.h"
#include "package/FormControlRecords.h"
#include "platform/FormControls.h"
#include "platform/Geometry.h"
#include "platform/Image.h"

namespace vz {

struct FormPicture {
    Image still;                        // the bitmap (a GIF's first frame)
    std::vector<PictureFrame> frames;   // a GIF's whole animation, else empty
    int32_t loops = 1;                  // 0: for ever

    bool Empty() const { return still.IsEmpty(); }
    bool Animated() const { return frames.size() > 1; }
};

// Decodes by the stored format: GIF, Windows bitmap or JPEG. Unknown
// formats and undecodable data give an empty picture.
FormPicture DecodeFormPicture(const TMyFormBackground& stored);

Image ImageFromBitmap(const WindowsBitmap& bitmap);

// The window shape of the picture's pixels whose colour (alpha aside)
// differs from key; the full window when the picture is empty or every
// pixel has the key colour, as a window without a shape of its own.
Region RegionOutside(const Image& picture, Argb key);

}  // namespace vz
