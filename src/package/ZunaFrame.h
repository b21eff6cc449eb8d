#pragma once
// One frame of an animation: its image in up to three variants (normal,
// mirrored, flipped) with their window shapes, its duration, sounds and script.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image/kvBitmap.h"
#include "package/ExeAction.h"
#include "package/ZunaSound.h"

namespace vz {

constexpr int16_t kFrameImage = 51;
constexpr int16_t kFrameDocument = 200;

// Image variants: 0 normal, 1 mirrored left to right, 2 flipped top to bottom.
constexpr size_t kVariantNormal = 0;
constexpr size_t kVariantMirror = 1;
constexpr size_t kVariantFlip = 2;

struct FrameVariant {
    bool Made = false;  // the loader makes variants 1 and 2 only when the animation shows them
    TKVBitmap Image;
    // Runs of 6 bytes (x start, y, x end exclusive, unsigned 16-bit each), by
    // row then x. Empty: no region of its own.
    Bytes Shape;
    int32_t FirstX = -1;  // first opaque pixel, -1 -1 when none
    int32_t FirstY = -1;
    bool SameShape = false;  // the shape equals the previous frame's
};

struct TZunaFrame {
    int16_t Kind = kFrameImage;
    uint16_t Stored16[2] = {0, 0};  // kept as read
    uint8_t Transparent = 0;
    uint32_t TransparentColor = 0;   // 24-bit as stored: red in the low byte
    int32_t Stored32[2] = {-1, -1};  // kept as read
    std::vector<TZunaSound> Sounds;
    uint16_t Duration = 15;  // in 10 ms units
    std::string Document;    // kind 200
    std::string RuntimeText;
    TZPFActionList Actions;  // oldest layout only
    int32_t ScriptId = -1;
    std::array<FrameVariant, 3> Variants;
    // Kinds other than 51 and 200: their content, carried unread.
    Bytes OtherContent;
    // The position in the package's shared-image list this frame's image was
    // copied from (stored as a 2-byte image), or -1 when it stores its own.
    int32_t SharedImage = -1;
};

}  // namespace vz
