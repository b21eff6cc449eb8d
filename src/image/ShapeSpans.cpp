/*
 * Converts between span streams and span lists, and derives turned streams from them. AppendSpan
 * and EncodeSpans write each run as three little-endian 16-bit fields, and DecodeSpans reads whole
 * records back. TurnSpans decodes, transforms each run, re-sorts, drops emptied runs and
 * re-encodes. FirstSpanPoint reads only the first record, so it relies on the stream already being
 * in row order.
 */
#include "image/ShapeSpans.h"

#include <algorithm>

namespace vz {

namespace {

// Little-endian: the first byte is the low half, so bytes {0x34, 0x12} give 0x1234.
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

void AppendSpan(Bytes& stream, uint16_t xStart, uint16_t y, uint16_t xEnd) {
    const uint8_t rec[kSpanRecordSize] = {
        static_cast<uint8_t>(xStart), static_cast<uint8_t>(xStart >> 8),
        static_cast<uint8_t>(y),      static_cast<uint8_t>(y >> 8),
        static_cast<uint8_t>(xEnd),   static_cast<uint8_t>(xEnd >> 8)};
    stream.insert(stream.end(), rec, rec + kSpanRecordSize);
}

std::vector<ShapeSpan> DecodeSpans(const Bytes& stream) {
    std::vector<ShapeSpan> spans;
    spans.reserve(stream.size() / kSpanRecordSize);
    // The condition stops before a trailing partial record, so a 13-byte stream yields two spans.
    for (size_t i = 0; i + kSpanRecordSize <= stream.size(); i += kSpanRecordSize) {
        const uint8_t* p = stream.data() + i;
        spans.push_back({Get16(p), Get16(p + 2), Get16(p + 4)});
    }
    return spans;
}

Bytes EncodeSpans(const std::vector<ShapeSpan>& spans) {
    Bytes out;
    out.reserve(spans.size() * kSpanRecordSize);
    for (const ShapeSpan& s : spans) AppendSpan(out, s.xStart, s.y, s.xEnd);
    return out;
}

Bytes TurnSpans(const Bytes& stream, uint16_t width, uint16_t height, bool mirror, bool flip) {
    std::vector<ShapeSpan> spans = DecodeSpans(stream);
    for (ShapeSpan& s : spans) {
        // Clipping to the width before mirroring keeps width - xe from wrapping below zero: with
        // width 10 and a run 8..12, xs is 8 and xe is 10, and the mirrored run is 0..2.
        uint16_t xs = std::min(s.xStart, width);
        uint16_t xe = std::min(s.xEnd, width);
        if (mirror) {
            s.xStart = static_cast<uint16_t>(width - xe);
            s.xEnd = static_cast<uint16_t>(width - xs);
        } else {
            s.xStart = xs;
            s.xEnd = xe;
        }
        // Rows at or past the height are left as they are, since height - 1 - y would wrap.
        if (flip && s.y < height) s.y = static_cast<uint16_t>(height - 1 - s.y);
    }
    // Spans of a row arrive in order; turning reverses the order of rows
    // (flip) or of runs within a row (mirror), so a stable sort by (y, x)
    // restores the stream order without disturbing equal keys.
    std::stable_sort(spans.begin(), spans.end(), [](const ShapeSpan& a, const ShapeSpan& b) {
        return a.y != b.y ? a.y < b.y : a.xStart < b.xStart;
    });
    // A run lying wholly past the width was clipped to width..width and is removed here as empty.
    spans.erase(std::remove_if(spans.begin(), spans.end(),
                               [](const ShapeSpan& s) { return s.xEnd <= s.xStart; }),
                spans.end());
    return EncodeSpans(spans);
}

ShapePoint FirstSpanPoint(const Bytes& stream) {
    // A stream shorter than one whole record counts as empty.
    if (stream.size() < kSpanRecordSize) return {};
    return {Get16(stream.data()), Get16(stream.data() + 2)};
}

}  // namespace vz
