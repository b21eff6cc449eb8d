#pragma once
// Frame images as the package stores them (compressed bitmap files in the
// older layouts, alpha bitmaps in the newer), the list of images frames may
// share, and the variants and shapes the loader computes.
#include <cstdint>

#include "package/ZunaEvent.h"

namespace vz {

class TZPF;

// Reads a frame's own image of `length` bytes in the layout `tag` into
// variant 0 and appends it to the shared-image list.
void ReadStoredImage(TZPF& zpf, MemoryStream& s, int16_t tag, int32_t length,
                     FrameVariant& variant);
// Gives variant 0 a copy of shared image `index` (checked by the caller).
void CopySharedImage(TZPF& zpf, size_t index, FrameVariant& variant);
// Writes variant 0's image with its int32 length, in the layout `tag`.
void WriteStoredImage(MemoryStream& s, int16_t tag, const FrameVariant& variant);

// After an image frame is read: transparency, variant 0's shape (unless
// stored), the mirror and flip variants the animation needs, and the
// same-shape marks against the animation's earlier frames.
void FinishFrameImage(TZPF& zpf, const TZunaEvent& animation, TZunaFrame& frame, bool shapeStored);

}  // namespace vz
