#pragma once
// Shape spans: the outline of a picture's opaque pixels as one-pixel-high runs,
// kept as a byte stream of 6-byte records (unsigned 16-bit x start, y, x end
// exclusive), in row order and left to right within a row. The window region
// of a frame is the union of these runs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/WireStream.h"

namespace vz {

struct ShapePoint {
    int x = -1;
    int y = -1;
    bool operator==(const ShapePoint&) const = default;
};

struct ShapeSpan {
    uint16_t xStart = 0;
    uint16_t y = 0;
    uint16_t xEnd = 0;  // exclusive
    bool operator==(const ShapeSpan&) const = default;
};

constexpr size_t kSpanRecordSize = 6;

// Appends one run record to a span stream.
void AppendSpan(Bytes& stream, uint16_t xStart, uint16_t y, uint16_t xEnd);
// The records of a span stream (a trailing partial record is ignored).
std::vector<ShapeSpan> DecodeSpans(const Bytes& stream);
Bytes EncodeSpans(const std::vector<ShapeSpan>& spans);

// The spans of the same picture mirrored left to right (`mirror`) and/or
// flipped top to bottom (`flip`), for a picture of width x height; the result
// keeps row order and left-to-right order. Runs reaching past the width are
// clipped to it.
Bytes TurnSpans(const Bytes& stream, uint16_t width, uint16_t height, bool mirror, bool flip);

// The first pixel of a span stream in row order, (-1, -1) when it is empty.
ShapePoint FirstSpanPoint(const Bytes& stream);

}  // namespace vz
