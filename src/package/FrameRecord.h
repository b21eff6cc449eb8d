#pragma once
// The frame records inside an animation record, and what the loader makes of
// each frame: its image variants and their window shapes.
#include <cstdint>

#include "package/ZunaEvent.h"

namespace vz {

class TZPF;

// Reads one frame of `animation` (not yet appended) in the layout `tag`.
// Oldest layout: non-empty frame actions become a script, and their mirror
// and flip codes mark the animation from this frame on.
TZunaFrame ReadFrame(TZPF& zpf, MemoryStream& s, int16_t tag, TZunaEvent& animation);

// Writes the frame record ReadFrame reads.
void WriteFrame(MemoryStream& s, const TZunaFrame& frame, int16_t tag);

}  // namespace vz
