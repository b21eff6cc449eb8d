#pragma once
// Pictures of frames as a person looks at them: a frame cut out along its
// window shape, and a contact sheet of an animation's frames.
#include <vector>

#include "image/Bitmap32.h"
#include "image/kvBitmap.h"

namespace vz {

// The frame's pixels inside `shape` (a span stream) made opaque, everything
// outside fully transparent. A null shape keeps the whole rectangle (a frame
// without transparency shows all of it). Only the top-left maxWidth x
// maxHeight of the picture is cut out.
TBitmap32 CutOutFrame(const TKVBitmap& image, const Bytes* shape, int maxWidth = 0xffff,
                      int maxHeight = 0xffff);

// The pictures in a grid of `columns` cells of the largest picture's size,
// `gap` pixels apart, over a light checkerboard that shows what is cut away.
TBitmap32 ContactSheet(const std::vector<TBitmap32>& pictures, int columns = 8, int gap = 4);

}  // namespace vz
