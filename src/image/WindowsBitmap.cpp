/*
 * Reads a bitmap file's headers into a Layout (size, orientation, depth, compression, channel
 * masks, palette, pixel offset), then passes every decoded pixel through a PixelSink that maps
 * stored rows to top-down rows. Uncompressed data is checked for length and decoded straight into
 * the full picture. Run-length data is decoded twice: once into a measuring sink that only records
 * the band of rows touched, then into a buffer holding just that band. DecodeWindowsBitmap widens
 * such a band back to the full picture, and EncodeWindowsBitmap writes a plain uncompressed 24- or
 * 32-bit file.
 */
#include "image/WindowsBitmap.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>

namespace vz {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kCoreHeaderSize = 12;
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One colour channel described by a bit mask.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    // shift is the position of the mask's lowest set bit and max is the mask shifted down, so
    // 0x03e0 gives shift 5 and max 31; a zero mask leaves max at 0, and Scale then returns 0.
    explicit Channel(uint32_t m = 0) : mask(m) {
        if (!m) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    uint32_t Scale(uint32_t v) const {
        if (!max) return 0;
        uint32_t value = (v & mask) >> shift;
        // Channels wider than 8 bits keep their top 8 bits: max 1023 has bit_width 10, so the
        // value is shifted right by 2.
        if (max > 255) return value >> (std::bit_width(max) - 8);
        // Narrower channels are scaled to 0..255 with rounding: for a 5-bit channel (max 31), 31
        // gives (7905 + 15) / 31 = 255 and 16 gives (4080 + 15) / 31 = 132.
        return (value * 255 + max / 2) / max;
    }
};

// Width and height are 64-bit so that the sign flip and range checks in ReadLayout run before any
// narrowing to int.
struct Layout {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int bpp = 0;
    uint32_t compression = kBiRgb;
    Channel red, green, blue;
    std::vector<uint32_t> palette;  // 0xFFRRGGBB entries
    size_t bitsOffset = 0;
};

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return 0xff000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

// Fills l from the file header and either an info header or the older 12-byte core header, and
// returns false for anything it does not accept. Each bound is written as size - offset, which
// cannot wrap because earlier tests already keep the offset within size.
bool ReadLayout(const uint8_t* data, size_t size, Layout& l) {
    // The file header takes 14 bytes and the smallest info header 12, so 26 bytes must be present
    // before any field is read.
    if (size < kFileHeaderSize + kCoreHeaderSize || data[0] != 'B' || data[1] != 'M') return false;
    uint32_t offBits = Le32(data + 10);
    const uint8_t* h = data + kFileHeaderSize;
    uint32_t headerSize = Le32(h);
    if (headerSize > size - kFileHeaderSize) return false;
    // A core header holds unsigned 16-bit width and height and has no compression or colour count,
    // so those keep their defaults.
    bool core = headerSize == kCoreHeaderSize;
    uint32_t colorsUsed = 0;
    if (core) {
        l.width = Le16(h + 4);
        l.height = Le16(h + 6);
        l.bpp = Le16(h + 10);
    } else {
        if (headerSize < kInfoHeaderSize) return false;
        l.width = static_cast<int32_t>(Le32(h + 4));
        l.height = static_cast<int32_t>(Le32(h + 8));
        l.bpp = Le16(h + 14);
        l.compression = Le32(h + 16);
        colorsUsed = Le32(h + 32);
    }
    if (l.height < 0) {
        l.topDown = true;
        l.height = -l.height;
    }
    // Dimensions above 0xffff are refused; together with the pixel cap this keeps the later int
    // conversions in range.
    if (l.width <= 0 || l.height <= 0 || l.width > 0xffff || l.height > 0xffff) return false;
    if (static_cast<uint64_t>(l.width) * static_cast<uint64_t>(l.height) > kMaxPicturePixels)
        return false;

    bool known = false;
    // Only the pairs the decoders below handle are accepted: run-length 8 needs 8 bits, run-length
    // 4 needs 4 bits, and bit fields need 16 or 32.
    switch (l.compression) {
        case kBiRgb:
            known =
                l.bpp == 1 || l.bpp == 4 || l.bpp == 8 || l.bpp == 16 || l.bpp == 24 || l.bpp == 32;
            break;
        case kBiRle8:
            known = l.bpp == 8;
            break;
        case kBiRle4:
            known = l.bpp == 4;
            break;
        case kBiBitfields:
            known = l.bpp == 16 || l.bpp == 32;
            break;
        default:
            break;
    }
    if (!known) return false;

    size_t paletteStart = kFileHeaderSize + headerSize;
    // With bit fields, headers of 52 bytes or more hold the three masks right after their first 40
    // bytes; shorter headers have them stored after the header, ahead of the palette.
    if (l.compression == kBiBitfields) {
        const uint8_t* masks = h + kInfoHeaderSize;
        if (headerSize < kInfoHeaderSize + 12) {
            // Plain info header: the three masks follow it.
            if (size - paletteStart < 12) return false;
            masks = data + paletteStart;
            paletteStart += 12;
        }
        l.red = Channel(Le32(masks));
        l.green = Channel(Le32(masks + 4));
        l.blue = Channel(Le32(masks + 8));
    } else if (l.bpp == 16) {
        l.red = Channel(0x7c00);
        l.green = Channel(0x03e0);
        l.blue = Channel(0x001f);
    } else {
        l.red = Channel(0xff0000);
        l.green = Channel(0x00ff00);
        l.blue = Channel(0x0000ff);
    }

    size_t paletteEnd = paletteStart;
    if (l.bpp <= 8) {
        // A zero colour count means the full 2^bpp entries; a count above 256 could not be reached
        // by an 8-bit index and is refused.
        uint64_t count = colorsUsed ? colorsUsed : (1u << l.bpp);
        if (count > 256) return false;
        size_t entrySize = core ? 3 : 4;
        // Writers that leave the colour count 0 sometimes store a shorter
        // palette; the pixel offset tells how many entries really are there.
        if (!colorsUsed && offBits > paletteStart)
            count = std::min<uint64_t>(count, (offBits - paletteStart) / entrySize);
        // count is at most 256 and entrySize at most 4, so the product cannot overflow before it
        // is compared with the bytes left.
        if (count * entrySize > size - paletteStart) return false;
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* e = data + paletteStart + i * entrySize;
            // Entries are stored blue, green, red, with a fourth reserved byte in 4-byte entries.
            l.palette.push_back(Rgb(e[2], e[1], e[0]));
        }
        paletteEnd = paletteStart + count * entrySize;
    }
    // A zero pixel offset means the pixels start right after the palette; the offset must leave at
    // least one byte of data.
    l.bitsOffset = offBits ? offBits : paletteEnd;
    return l.bitsOffset < size;
}

// Receives the decoded pixels. Without a target it only records which rows
// (top-down) the data defines, so a run-length picture can be measured before
// anything is allocated for it.
class PixelSink {
public:
    PixelSink(const Layout& l, WindowsBitmap* out, int64_t firstRow)
        : l_(l), out_(out), firstRow_(firstRow) {}

    // Row counts from the first stored row.
    void Put(int64_t x, int64_t row, uint32_t pixel) {
        // Pixels outside the picture are dropped silently; this is what bounds run-length deltas
        // and runs longer than the row.
        if (x < 0 || row < 0 || x >= l_.width || row >= l_.height) return;
        // Stored row 0 is the bottom row unless the picture is top-down: for height 100, stored
        // row 0 becomes y = 99.
        int64_t y = l_.topDown ? row : l_.height - 1 - row;
        if (!out_) {
            minRow_ = std::min(minRow_, y);
            maxRow_ = std::max(maxRow_, y);
            return;
        }
        // The second pass decodes the same data as the measuring pass, so every y it writes lies
        // inside the band that was measured and allocated.
        out_->pixels[static_cast<size_t>((y - firstRow_) * l_.width + x)] = pixel;
    }
    // The band of rows the data defines; empty (first > last) when none.
    int64_t MinRow() const { return minRow_; }
    int64_t MaxRow() const { return maxRow_; }
    void PutIndex(int64_t x, int64_t row, uint32_t index) {
        // An index past the palette names no colour: the pixel stays undefined.
        if (index < l_.palette.size()) Put(x, row, l_.palette[index]);
    }

private:
    const Layout& l_;
    WindowsBitmap* out_;
    int64_t firstRow_ = 0;
    // The band starts empty (min above max), so the first Put sets both ends.
    int64_t minRow_ = INT64_MAX;
    int64_t maxRow_ = -1;
};

bool DecodeUncompressed(const uint8_t* data, size_t size, const Layout& l, PixelSink& sink) {
    // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes, padded to 12.
    uint64_t stride = ((static_cast<uint64_t>(l.width) * l.bpp + 31) / 32) * 4;
    // Every row must be present before any pixel is read; ReadLayout's bitsOffset < size keeps the
    // subtraction from wrapping.
    if (stride * static_cast<uint64_t>(l.height) > size - l.bitsOffset) return false;
    for (int64_t row = 0; row < l.height; ++row) {
        const uint8_t* p = data + l.bitsOffset + row * stride;
        for (int64_t x = 0; x < l.width; ++x) {
            switch (l.bpp) {
                case 1:
                    // Bits within a byte run from the most significant down, and at 4 bits the
                    // high nibble is the left pixel.
                    sink.PutIndex(x, row, (p[x >> 3] >> (7 - (x & 7))) & 1);
                    break;
                case 4:
                    sink.PutIndex(x, row, (p[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xf);
                    break;
                case 8:
                    sink.PutIndex(x, row, p[x]);
                    break;
                case 16: {
                    uint32_t v = Le16(p + x * 2);
                    sink.Put(x, row,
                             0xff000000u | (l.red.Scale(v) << 16) | (l.green.Scale(v) << 8) |
                                 l.blue.Scale(v));
                    break;
                }
                case 24:
                    // 24-bit pixels are stored blue, green, red.
                    sink.Put(x, row, Rgb(p[x * 3 + 2], p[x * 3 + 1], p[x * 3]));
                    break;
                case 32: {
                    uint32_t v = Le32(p + x * 4);
                    sink.Put(x, row,
                             0xff000000u | (l.red.Scale(v) << 16) | (l.green.Scale(v) << 8) |
                                 l.blue.Scale(v));
                    break;
                }
            }
        }
    }
    return true;
}

// Run-length pictures: pixels the codes skip (deltas, early line or picture
// ends, a stream cut short) stay undefined.
void DecodeRunLength(const uint8_t* data, size_t size, const Layout& l, PixelSink& sink) {
    bool rle8 = l.compression == kBiRle8;
    size_t pos = l.bitsOffset;
    int64_t x = 0;
    int64_t row = 0;
    // In run-length 4 the two nibbles of a byte alternate, high nibble first, so pixel i takes the
    // high nibble when i is even.
    auto indexAt = [rle8](uint8_t byte, int64_t i) -> uint32_t {
        if (rle8) return byte;
        return (i & 1) ? (byte & 0xf) : (byte >> 4);
    };
    // Each code is a byte pair: either a count with a colour byte, or 0 followed by an escape.
    while (size - pos >= 2 && row < l.height) {
        uint8_t n = data[pos];
        uint8_t c = data[pos + 1];
        pos += 2;
        // An encoded run repeats c n times (in run-length 4, alternating c's two nibbles). x may
        // run past the width; the sink drops those pixels.
        if (n > 0) {
            for (int64_t i = 0; i < n; ++i) sink.PutIndex(x + i, row, indexAt(c, i));
            x += n;
            continue;
        }
        // Escape 0 ends the line, 1 ends the picture, and 2 moves right and down by the two bytes
        // that follow.
        if (c == 0) {
            x = 0;
            ++row;
        } else if (c == 1) {
            break;
        } else if (c == 2) {
            if (size - pos < 2) break;
            x += data[pos];
            row += data[pos + 1];
            pos += 2;
        } else {
            // An escape of 3 or more is followed by c literal pixels. They take c bytes in
            // run-length 8 or (c + 1) / 2 bytes in run-length 4, padded to an even count: 5 pixels
            // at 4 bits take 3 bytes plus 1 byte of padding.
            size_t bytes = rle8 ? c : (c + 1u) / 2;
            size_t padded = bytes + (bytes & 1);
            // Literals cut short by the end of the data are decoded as far as they go, and then
            // decoding stops.
            size_t available = std::min(bytes, size - pos);
            for (int64_t i = 0; i < c; ++i) {
                size_t byteIndex = rle8 ? static_cast<size_t>(i) : static_cast<size_t>(i / 2);
                if (byteIndex >= available) break;
                sink.PutIndex(x + i, row, indexAt(data[pos + byteIndex], i));
            }
            if (available < bytes) break;
            x += c;
            // The padding is skipped too, but never past the end of the data.
            pos += std::min(padded, size - pos);
        }
    }
}

}  // namespace

// Swaps the red and blue bytes of the stored 0xAARRGGBB value and drops alpha, so 0xFF112233 gives
// 0x00332211. x and y are not checked and must lie inside the picture.
uint32_t WindowsBitmap::ColorAt(int x, int y) const {
    uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    return ((p >> 16) & 0xff) | (p & 0xff00) | ((p & 0xff) << 16);
}

// Builds into a local result so that out stays empty on any failure. For uncompressed pictures
// firstRow stays 0 and the band is the whole picture.
bool DecodeWindowsBitmapBand(const uint8_t* data, size_t size, WindowsBitmap& out, int& firstRow) {
    out = WindowsBitmap();
    firstRow = 0;
    if (!data) return false;
    Layout l;
    if (!ReadLayout(data, size, l)) return false;
    WindowsBitmap result;
    result.width = static_cast<int>(l.width);
    result.height = static_cast<int>(l.height);
    result.bitsPerPixel = l.bpp;
    if (l.compression == kBiRle8 || l.compression == kBiRle4) {
        // The declared size says nothing of what the codes hold: measure the
        // rows they define first and allocate only those.
        PixelSink measure(l, nullptr, 0);
        DecodeRunLength(data, size, l, measure);
        // When the codes define no pixel at all, pixels stays empty and the call still succeeds.
        if (measure.MaxRow() >= measure.MinRow()) {
            firstRow = static_cast<int>(measure.MinRow());
            size_t rows = static_cast<size_t>(measure.MaxRow() - measure.MinRow() + 1);
            result.pixels.assign(rows * static_cast<size_t>(l.width), 0);
            PixelSink sink(l, &result, firstRow);
            DecodeRunLength(data, size, l, sink);
        }
    } else {
        // Uncompressed rows are all in the data (checked before allocating).
        result.pixels.assign(static_cast<size_t>(l.width * l.height), 0);
        PixelSink sink(l, &result, 0);
        if (!DecodeUncompressed(data, size, l, sink)) return false;
    }
    out = std::move(result);
    return true;
}

// A band shorter than the picture is copied into a zeroed full-size buffer starting at firstRow,
// so undefined rows come out as 0.
bool DecodeWindowsBitmap(const uint8_t* data, size_t size, WindowsBitmap& out) {
    int firstRow = 0;
    if (!DecodeWindowsBitmapBand(data, size, out, firstRow)) return false;
    size_t full = static_cast<size_t>(out.width) * static_cast<size_t>(out.height);
    if (out.pixels.size() != full) {
        std::vector<uint32_t> pixels(full, 0);
        std::copy(out.pixels.begin(), out.pixels.end(),
                  pixels.begin() + static_cast<ptrdiff_t>(firstRow) * out.width);
        out.pixels = std::move(pixels);
    }
    return true;
}

// Any depth other than 32 is written as 24. A bitmap whose pixel count does not match its size is
// written as a 0 x 0 picture.
Bytes EncodeWindowsBitmap(const WindowsBitmap& bitmap, int bitsPerPixel, bool topDown) {
    int bpp = bitsPerPixel == 32 ? 32 : 24;
    int width = std::max(bitmap.width, 0);
    int height = std::max(bitmap.height, 0);
    if (bitmap.pixels.size() != static_cast<size_t>(width) * height) width = height = 0;
    size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    size_t imageSize = stride * height;
    size_t offBits = kFileHeaderSize + kInfoHeaderSize;
    MemoryStream s;
    WriteByte(s, 'B');
    WriteByte(s, 'M');
    // File size, then the two reserved 16-bit fields as one zero, then the pixel data's offset
    // right after the 54 bytes of headers.
    WriteInt32(s, static_cast<int32_t>(offBits + imageSize));
    WriteInt32(s, 0);
    WriteInt32(s, static_cast<int32_t>(offBits));
    WriteInt32(s, kInfoHeaderSize);
    WriteInt32(s, width);
    WriteInt32(s, topDown ? -height : height);
    // One plane, the depth, no compression and the pixel data's size; the zero colour counts at
    // the end mean there is no palette.
    WriteInt16(s, 1);
    WriteInt16(s, static_cast<int16_t>(bpp));
    WriteInt32(s, kBiRgb);
    WriteInt32(s, static_cast<int32_t>(imageSize));
    WriteInt32(s, 2835);  // 72 dots per inch
    WriteInt32(s, 2835);
    WriteInt32(s, 0);
    WriteInt32(s, 0);
    Bytes row(stride, 0);
    for (int r = 0; r < height; ++r) {
        // Bottom-up files store the last picture row first.
        int y = topDown ? r : height - 1 - r;
        for (int x = 0; x < width; ++x) {
            uint32_t p = bitmap.pixels[static_cast<size_t>(y) * width + x];
            uint8_t* o = row.data() + static_cast<size_t>(x) * (bpp / 8);
            // Pixels go out blue, green, red (then alpha at 32 bits), the little-endian bytes of
            // 0xAARRGGBB. The row's padding bytes stay zero because x never reaches them.
            o[0] = static_cast<uint8_t>(p);
            o[1] = static_cast<uint8_t>(p >> 8);
            o[2] = static_cast<uint8_t>(p >> 16);
            if (bpp == 32) o[3] = static_cast<uint8_t>(p >> 24);
        }
        s.Write(row.data(), row.size());
    }
    return s.TakeData();
}

}  // namespace vz
