/*
 * Holds a picture in one of three forms and converts between them on demand. The forms are an
 * unpacked buffer of 32-bit pixels; a shared packed source (a zlib stream of pixels, or a Windows
 * bitmap file, plain or zlib-compressed) with a pending mirror/flip turn; or palette indices with
 * a palette of 4-byte entries. VisitRows delivers each held row with its displayed y from
 * whichever form is present, inflating or decoding a row at a time when the picture is large.
 * Drawing, shape spans and the transparent-pixel search are built on VisitRows or on Pixel.
 * ComputeShape keeps a per-thread cache of the last packed picture's spans, so turned copies
 * sharing those bytes only turn the spans.
 */
#include "image/kvBitmap.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "data/Deflate.h"

namespace vz {

// Shared between copies through shared_ptr; the shape cache keys on its address and keeps only a
// weak reference to it.
struct TKVBitmap::PackedSource {
    Bytes data;
    // A Windows bitmap file (old layouts) rather than a zlib stream of pixels.
    bool bitmapFile = false;
    // With bitmapFile: the file is zlib-compressed.
    bool compressed = false;
};

namespace {

// Bits of turn_. Mirror and flip combine by XOR, so applying the same turn twice cancels it.
constexpr uint8_t kTurnMirror = 1;
constexpr uint8_t kTurnFlip = 2;

// memcpy loads and stores avoid unaligned access; values are in host byte order, as pixels_ holds
// them.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

// The last shape computed from packed bytes on this thread. Mirror and flip
// variants of a frame share the frame's packed bytes, so their shapes follow
// from this one by turning the spans instead of inflating the pixels again.
// Holds one frame's spans at most; keyed by the identity of the packed bytes.
struct LastShape {
    // A locked weak pointer shows the cached source is still alive. This keeps a freed source
    // whose address has been reused by a new one from matching.
    std::weak_ptr<const void> source;
    const void* sourceAddress = nullptr;
    TColor32 key = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    // The turn the cached spans were computed under; ComputeShape turns them by its XOR with the
    // current turn.
    uint8_t turn = 0;
    Bytes spans;
};

// thread_local, so each thread has its own cache and threads never share one.
LastShape& LastShapeCache() {
    thread_local LastShape cache;
    return cache;
}

// Pictures of up to this many bytes unpacked are inflated whole when read row
// by row (faster); larger ones, which only a few bytes may declare, a row at
// a time.
constexpr size_t kWholeInflateLimit = size_t{16} << 20;

// Kept per thread so its capacity carries over from one picture to the next.
Bytes& WholeInflateBuffer() {
    thread_local Bytes buffer;
    return buffer;
}

// Appends the runs of pixels differing from `key` in a row-major 32-bit
// buffer. With firstOnly, stops at the first such pixel (nothing appended).
template <typename PixelAt>
ShapePoint ScanRuns(uint16_t width, uint16_t height, TColor32 key, bool firstOnly, Bytes* spans,
                    PixelAt pixelAt) {
    // pixelAt takes a row-major index, so the same scan serves pixel buffers, palette indices and
    // single rows. first stays (-1, -1) when every pixel equals the key.
    ShapePoint first;
    for (uint32_t y = 0; y < height; ++y) {
        size_t rowStart = static_cast<size_t>(y) * width;
        uint32_t x = 0;
        while (x < width) {
            while (x < width && pixelAt(rowStart + x) == key) ++x;
            if (x >= width) break;
            // The first pixel found in row order is remembered, and with firstOnly the scan ends
            // there.
            if (first.x < 0) {
                first = {static_cast<int>(x), static_cast<int>(y)};
                if (firstOnly) return first;
            }
            uint32_t start = x;
            while (x < width && pixelAt(rowStart + x) != key) ++x;
            // The end is exclusive: pixels 3..5 differing in row 2 give the record (3, 2, 6).
            if (spans)
                AppendSpan(*spans, static_cast<uint16_t>(start), static_cast<uint16_t>(y),
                           static_cast<uint16_t>(x));
        }
    }
    return first;
}

// Pixels are compared with the key as raw 32-bit values, so alpha takes part in the comparison.
ShapePoint ScanPixelBuffer(const Bytes& pixels, uint16_t width, uint16_t height, TColor32 key,
                           bool firstOnly, Bytes* spans) {
    const uint8_t* base = pixels.data();
    return ScanRuns(width, height, key, firstOnly, spans,
                    [base](size_t i) { return Load32(base + i * 4); });
}

// Inflates as much of a zlib stream as it yields, up to `capacity` bytes,
// stopping quietly at the first error. Returns the number of bytes produced.
size_t InflatePrefix(const uint8_t* data, size_t size, uint8_t* out, size_t capacity) {
    // The z_stream must be zeroed so that inflateInit uses zlib's default allocator.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return 0;
    zs.next_in = const_cast<Bytef*>(data);
    // zlib counts in uInt, so sizes above UINT_MAX are capped and the rest is not read.
    zs.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(std::min<size_t>(capacity, UINT_MAX));
    // Stops at the end of the stream, at any error, at a full output or at exhausted input;
    // total_out counts what was produced in every case.
    while (inflate(&zs, Z_NO_FLUSH) == Z_OK && zs.avail_out > 0 && zs.avail_in > 0) {
    }
    size_t produced = zs.total_out;
    inflateEnd(&zs);
    return produced;
}

constexpr uint8_t kClassicColors[31][3] = {
    {212, 208, 200}, {58, 110, 165},  {10, 36, 106},   {128, 128, 128}, {212, 208, 200},
    {255, 255, 255}, {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {255, 255, 255},
    {212, 208, 200}, {212, 208, 200}, {128, 128, 128}, {10, 36, 106},   {255, 255, 255},
    {212, 208, 200}, {128, 128, 128}, {128, 128, 128}, {0, 0, 0},       {212, 208, 200},
    {255, 255, 255}, {64, 64, 64},    {212, 208, 200}, {0, 0, 0},       {255, 255, 225},
    {181, 181, 181}, {0, 0, 128},     {166, 202, 240}, {192, 192, 192}, {49, 106, 197},
    {236, 233, 216}};

}  // namespace

// Returns the table entry as a Windows colour 0x00BBGGRR, with the first byte lowest; indices
// outside 0..30 give 0.
uint32_t DefaultSystemColor(int index) {
    if (index < 0 || index >= 31) return 0;
    const uint8_t* c = kClassicColors[index];
    return static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8) |
           (static_cast<uint32_t>(c[2]) << 16);
}

// A colour with the top bit set names a system colour by its low byte, resolved through lookup or
// the built-in table. The 0x00BBGGRR result is then reordered to opaque 0xFFRRGGBB, so 0x00332211
// becomes 0xFF112233.
TColor32 Color32(uint32_t color, const SystemColorLookup& lookup) {
    if (color & 0x80000000u) {
        int index = static_cast<int>(color & 0xff);
        color = lookup ? lookup(index) : DefaultSystemColor(index);
    }
    uint32_t r = color & 0xff;
    uint32_t g = (color >> 8) & 0xff;
    uint32_t b = (color >> 16) & 0xff;
    return 0xff000000u | (r << 16) | (g << 8) | b;
}

// Resets every form and the turn; TransparentColor keeps its value.
void TKVBitmap::Clear() {
    FreePixels();
    packed_.reset();
    turn_ = 0;
    indices_ = Bytes();
    palette_ = Bytes();
    hasPalette_ = false;
    width_ = height_ = 0;
    Transparent = false;
}

void TKVBitmap::FreePixels() {
    pixels_ = Bytes();
    hasPixels_ = false;
}

// Only the unpacked buffer counts; the packed and palette forms report 0.
int32_t TKVBitmap::PixelBytes() const {
    return hasPixels_ ? static_cast<int32_t>(pixels_.size()) : 0;
}

int32_t TKVBitmap::PackedSize() const {
    return packed_ ? static_cast<int32_t>(packed_->data.size()) : 0;
}

// Reads width, height and a format byte, then either one packed blob or an index blob followed by
// a palette blob; only the low 16 bits of each dimension are kept. A refused picture still has its
// blobs consumed, so the stream stays positioned after this bitmap.
void TKVBitmap::LoadFromStream(MemoryStream& s) {
    Clear();
    int32_t w = ReadInt32(s);
    int32_t h = ReadInt32(s);
    uint8_t format = ReadByte(s);
    format_ = format;
    uint16_t width = static_cast<uint16_t>(w & 0xffff);
    uint16_t height = static_cast<uint16_t>(h & 0xffff);
    // A picture over the pixel cap is read past but left empty, with width and height 0.
    bool tooLarge = static_cast<uint64_t>(width) * height > kMaxPicturePixels;
    if (format == kFormatPacked) {
        int32_t n = ReadInt32(s);
        RequireRoom(s, n, 1);
        auto source = std::make_shared<PackedSource>();
        source->data.assign(s.Cursor(), s.Cursor() + n);
        s.Skip(static_cast<size_t>(n));
        if (tooLarge) return;
        // A zero-length packed blob leaves no packed source, but width and height are still set.
        if (n > 0) packed_ = std::move(source);
    } else if (format == kFormatPalette) {
        int32_t m = ReadInt32(s);
        RequireRoom(s, m, 1);
        Bytes indices(s.Cursor(), s.Cursor() + m);
        s.Skip(static_cast<size_t>(m));
        int32_t p = ReadInt32(s);
        RequireRoom(s, p, 1);
        Bytes palette(s.Cursor(), s.Cursor() + p);
        s.Skip(static_cast<size_t>(p));
        if (tooLarge) return;
        indices_ = std::move(indices);
        palette_ = std::move(palette);
        hasPalette_ = true;
    } else {
        return;
    }
    width_ = width;
    height_ = height;
}

// When IsPalette holds, indices and palette are written as they are. A packed pixel stream with no
// pending turn is written back byte for byte. A turned stream, a bitmap file or unpacked pixels
// are read out in full and recompressed, so the blob holds exactly what the picture shows.
void TKVBitmap::SaveToStream(MemoryStream& s) const {
    WriteInt32(s, width_);
    WriteInt32(s, height_);
    if (IsPalette()) {
        WriteByte(s, kFormatPalette);
        WriteBlob(s, indices_);
        WriteBlob(s, palette_);
        return;
    }
    WriteByte(s, kFormatPacked);
    if (packed_ && !packed_->bitmapFile && turn_ == 0) {
        WriteBlob(s, packed_->data);
        return;
    }
    std::vector<TColor32> pixels;
    ReadPixels(pixels);
    Bytes packed = CompressBuffer(reinterpret_cast<const uint8_t*>(pixels.data()),
                                  pixels.size() * 4, CompressionLevel::Default);
    WriteBlob(s, packed);
}

// Decodes the file once to check it and learn its size. A fully defined picture is also kept
// unpacked; a partial one keeps only the file, which VisitRows decodes again. In both cases the
// original bytes, compressed or not, become the packed source.
bool TKVBitmap::LoadFromBitmapFile(const uint8_t* data, size_t size, bool compressed) {
    Clear();
    WindowsBitmap bitmap;
    int firstRow = 0;
    try {
        if (compressed) {
            Bytes file = DecompressBuffer(data, size);
            if (!DecodeWindowsBitmapBand(file.data(), file.size(), bitmap, firstRow)) return false;
        } else if (!DecodeWindowsBitmapBand(data, size, bitmap, firstRow)) {
            return false;
        }
    } catch (const EDeflateError&) {
        return false;
    }
    // The dimensions must fit the 16-bit width_ and height_.
    if (bitmap.Empty() || bitmap.width > 0xffff || bitmap.height > 0xffff) return false;
    if (bitmap.pixels.size() == static_cast<size_t>(bitmap.width) * bitmap.height) {
        Assign(bitmap);
        // Assign clears the bitmap and leaves no pixels when it refuses the picture.
        if (!hasPixels_) return false;
    } else {
        // Only part of the picture is defined: keep just the file, whose rows
        // are decoded again wherever they are needed.
        width_ = static_cast<uint16_t>(bitmap.width);
        height_ = static_cast<uint16_t>(bitmap.height);
        Transparent = bitmap.transparent;
    }
    auto source = std::make_shared<PackedSource>();
    source->data.assign(data, data + size);
    source->bitmapFile = true;
    source->compressed = compressed;
    packed_ = std::move(source);
    return true;
}

// Copies dimensions, transparency and unpacked pixels, plus either the shared packed source with
// its turn or, when the source has neither pixels nor packed bytes, its palette form.
void TKVBitmap::Assign(const TKVBitmap& source) {
    // Self-assignment must return early, because Clear would otherwise erase the source before it
    // is copied.
    if (&source == this) return;
    Clear();
    width_ = source.width_;
    height_ = source.height_;
    Transparent = source.Transparent;
    TransparentColor = source.TransparentColor;
    if (source.hasPixels_) {
        pixels_ = source.pixels_;
        hasPixels_ = true;
    }
    if (source.packed_) {
        // Packed bytes never change once made, so copies share them.
        packed_ = source.packed_;
        turn_ = source.turn_;
    } else if (!source.hasPixels_ && source.hasPalette_) {
        indices_ = source.indices_;
        palette_ = source.palette_;
        hasPalette_ = true;
    }
}

// Pixels the file left undefined (alpha 0) become 0 and defined ones are forced opaque. The
// transparent colour is converted from 0x00BBGGRR to 0xFFRRGGBB, with system colours resolved
// through lookup.
void TKVBitmap::Assign(const WindowsBitmap& source, const SystemColorLookup& lookup) {
    Clear();
    if (source.width <= 0 || source.height <= 0 || source.width > 0xffff ||
        source.height > 0xffff ||
        source.pixels.size() != static_cast<size_t>(source.width) * source.height)
        return;
    width_ = static_cast<uint16_t>(source.width);
    height_ = static_cast<uint16_t>(source.height);
    Transparent = source.transparent;
    TransparentColor = Color32(source.transparentColor, lookup);
    pixels_.resize(source.pixels.size() * 4);
    uint8_t* out = pixels_.data();
    for (uint32_t p : source.pixels) {
        Store32(out, (p >> 24) == 0 ? 0u : (p | 0xff000000u));
        out += 4;
    }
    hasPixels_ = true;
}

// Copies the pixels as they are. Clear sets Transparent to false but keeps TransparentColor;
// callers that need both save and restore them, as ResolveToTrueColour and BlendFrom do.
void TKVBitmap::Assign(const TBitmap32& source) {
    Clear();
    if (source.Empty() || source.Width() > 0xffff || source.Height() > 0xffff) return;
    width_ = static_cast<uint16_t>(source.Width());
    height_ = static_cast<uint16_t>(source.Height());
    const auto& px = source.Pixels();
    pixels_.resize(px.size() * 4);
    std::memcpy(pixels_.data(), px.data(), pixels_.size());
    hasPixels_ = true;
}

// Unpacks first so that drawing reads pixels, and the unpacked pixels stay held afterwards. The
// key pixel is found before drawing, and its colour (0x00BBGGRR, from ColorAt) becomes the
// bitmap's transparent colour.
void TKVBitmap::AssignToBitmap(WindowsBitmap& bitmap) {
    if (!hasPixels_ && packed_) Unpack();
    ShapePoint background = FindTransparentPixel();
    TBitmap32 surface;
    DrawTo(surface, false);
    bitmap = WindowsBitmap();
    bitmap.width = surface.Width();
    bitmap.height = surface.Height();
    bitmap.bitsPerPixel = 32;
    bitmap.pixels.resize(surface.Pixels().size());
    for (size_t i = 0; i < bitmap.pixels.size(); ++i)
        bitmap.pixels[i] = surface.Pixels()[i] | 0xff000000u;
    if (Transparent && background.x >= 0) {
        bitmap.transparent = true;
        bitmap.transparentColor = bitmap.ColorAt(background.x, background.y);
    }
}

// i is a row-major index. Out-of-range indices, short buffers and palette entries past the palette
// all give 0. A picture held only packed gives 0 for every i; callers unpack first or use
// VisitRows.
TColor32 TKVBitmap::Pixel(size_t i) const {
    if (hasPixels_) return i * 4 + 4 <= pixels_.size() ? Load32(pixels_.data() + i * 4) : 0;
    if (hasPalette_) {
        if (i >= indices_.size()) return 0;
        size_t entry = indices_[i];
        if (entry * 4 + 4 > palette_.size()) return 0;
        return Load32(palette_.data() + entry * 4);
    }
    return 0;
}

// Mirroring reverses each row in place and flipping swaps rows top for bottom; both together give
// a half turn. A buffer shorter than the picture is left as it is.
void TKVBitmap::ApplyTurn(Bytes& pixels, uint8_t turn) const {
    // A picture may declare a width of 0 and a height of more.
    if (width_ == 0 || height_ == 0 || pixels.size() < PixelCount() * 4) return;
    size_t rowBytes = static_cast<size_t>(width_) * 4;
    if (turn & kTurnMirror) {
        for (size_t y = 0; y < height_; ++y) {
            uint8_t* row = pixels.data() + y * rowBytes;
            // For width 1, b starts at 0 and the loop does nothing.
            for (size_t a = 0, b = width_ - 1; a < b; ++a, --b) {
                uint32_t pa = Load32(row + a * 4);
                Store32(row + a * 4, Load32(row + b * 4));
                Store32(row + b * 4, pa);
            }
        }
    }
    if ((turn & kTurnFlip) && height_ > 1) {
        for (size_t a = 0, b = height_ - 1u; a < b; ++a, --b)
            std::swap_ranges(pixels.begin() + a * rowBytes, pixels.begin() + (a + 1) * rowBytes,
                             pixels.begin() + b * rowBytes);
    }
}

// Counts the rows VisitRows delivers, which are the rows the held data covers; a short buffer or
// stream gives fewer than height_.
uint32_t TKVBitmap::HeldRows() const {
    uint32_t rows = 0;
    VisitRows([&rows](uint32_t, const TColor32*) {
        ++rows;
        return true;
    });
    return rows;
}

// Calls visit(y, row) for each row the data holds, where y is the displayed row and row is a
// width_-pixel buffer reused between calls; visit returns false to stop. Rows do not always come
// in increasing y: a flipped packed source delivers them bottom-up, and a bitmap band starts at
// its first defined row.
void TKVBitmap::VisitRows(const RowVisitor& visit) const {
    if (width_ == 0 || height_ == 0) return;
    const size_t w = width_;
    std::vector<TColor32> row(w, 0);
    if (hasPixels_ || !packed_) {
        // Pixels (already turned) or palette indices, as far as they go.
        size_t held = hasPixels_ ? pixels_.size() / 4 : (hasPalette_ ? indices_.size() : 0);
        held = std::min(held, PixelCount());
        for (uint32_t y = 0; y < height_ && y * w < held; ++y) {
            size_t n = std::min(w, held - y * w);
            if (hasPixels_) {
                std::memcpy(row.data(), pixels_.data() + y * w * 4, n * 4);
            } else {
                for (size_t x = 0; x < n; ++x) row[x] = Pixel(y * w + x);
            }
            std::fill(row.begin() + static_cast<ptrdiff_t>(n), row.end(), 0u);
            if (!visit(y, row.data())) return;
        }
        return;
    }
    // Packed rows are read in stored order, so each one is turned here as it is handed out.
    const bool mirror = turn_ & kTurnMirror;
    const bool flip = turn_ & kTurnFlip;
    auto emit = [&](uint32_t storedY) {
        if (mirror) std::reverse(row.begin(), row.end());
        return visit(flip ? height_ - 1u - storedY : storedY, row.data());
    };
    const Bytes& data = packed_->data;
    // Bitmap files are decoded as a band; a file that fails to decode or no longer matches the
    // picture's size yields no rows.
    if (packed_->bitmapFile) {
        WindowsBitmap bitmap;
        int firstRow = 0;
        bool ok = false;
        try {
            if (packed_->compressed) {
                Bytes file = DecompressBuffer(data.data(), data.size());
                ok = DecodeWindowsBitmapBand(file.data(), file.size(), bitmap, firstRow);
            } else {
                ok = DecodeWindowsBitmapBand(data.data(), data.size(), bitmap, firstRow);
            }
        } catch (const EDeflateError&) {
        }
        if (!ok || bitmap.width != width_ || bitmap.height != height_) return;
        size_t rows = bitmap.pixels.size() / w;
        for (size_t r = 0; r < rows; ++r) {
            const uint32_t* src = bitmap.pixels.data() + r * w;
            for (size_t x = 0; x < w; ++x)
                row[x] = (src[x] >> 24) == 0 ? 0u : (src[x] | 0xff000000u);
            if (!emit(static_cast<uint32_t>(firstRow + r))) return;
        }
        return;
    }
    if (PixelCount() * 4 <= kWholeInflateLimit) {
        // A picture of ordinary size inflates fastest in one go, into a
        // buffer kept for the next one.
        Bytes& whole = WholeInflateBuffer();
        // When DecompressKnownSize fails, the row-at-a-time path below reads the same stream
        // instead.
        if (DecompressKnownSize(data.data(), data.size(), PixelCount() * 4, whole)) {
            size_t held = whole.size() / 4;
            for (uint32_t y = 0; y < height_ && y * w < held; ++y) {
                size_t n = std::min(w, held - y * w);
                std::memcpy(row.data(), whole.data() + y * w * 4, n * 4);
                std::fill(row.begin() + static_cast<ptrdiff_t>(n), row.end(), 0u);
                if (!emit(y)) return;
            }
            return;
        }
    }
    // Inflate one row at a time: a few bytes may declare a huge picture.
    z_stream zs{};
    // If the inflater cannot start, no rows are delivered.
    if (inflateInit(&zs) != Z_OK) return;
    zs.next_in = const_cast<Bytef*>(data.data());
    zs.avail_in = static_cast<uInt>(std::min<size_t>(data.size(), UINT_MAX));
    const size_t rowBytes = w * 4;
    auto* out = reinterpret_cast<uint8_t*>(row.data());
    uint32_t y = 0;
    size_t filled = 0;
    bool going = true;
    // Each inflate call fills the rest of the current row, and a row is handed out only when it is
    // complete. Any status other than Z_OK (end of stream or an error) ends the loop after the row
    // check.
    while (going && y < height_) {
        zs.next_out = out + filled;
        zs.avail_out = static_cast<uInt>(rowBytes - filled);
        int status = inflate(&zs, Z_NO_FLUSH);
        filled = rowBytes - zs.avail_out;
        if (filled == rowBytes) {
            going = emit(y++);
            filled = 0;
        }
        if (status != Z_OK) break;
    }
    inflateEnd(&zs);
    // A final partial row is zero-filled and handed out, unless the visitor asked to stop.
    if (going && filled > 0 && y < height_) {
        std::memset(out + filled, 0, rowBytes - filled);
        emit(y);
    }
}

// Draws the top-left part of the picture, at most maxWidth x maxHeight pixels; negative limits
// count as 0.
void TKVBitmap::DrawClipped(TBitmap32& surface, int maxWidth, int maxHeight) const {
    int width = std::min<int>(width_, std::max(maxWidth, 0));
    int height = std::min<int>(height_, std::max(maxHeight, 0));
    surface.SetSize(width, height);
    if (surface.Empty()) return;
    // A flipped packed picture delivers its rows bottom-up, so rows outside the clip come first
    // and cannot end the visit early.
    const bool bottomUp = packed_ && !hasPixels_ && (turn_ & kTurnFlip);
    VisitRows([&](uint32_t y, const TColor32* row) {
        if (y < static_cast<uint32_t>(height))
            std::copy(row, row + width, surface.Row(static_cast<int>(y)));
        // Top-down rows past the clip can only fall outside it too.
        return bottomUp || y + 1 < static_cast<uint32_t>(height);
    });
    surface.Changed();
}

// Produces exactly PixelCount() * 4 bytes of the picture as displayed, zero wherever the packed
// data holds nothing; with no packed source the whole buffer is zero.
void TKVBitmap::DecodePackedInto(Bytes& out) const {
    size_t expected = PixelCount() * 4;
    if (!packed_) {
        out.assign(expected, 0);
        return;
    }
    const Bytes& data = packed_->data;
    if (packed_->bitmapFile) {
        out.assign(expected, 0);
        const size_t w = width_;
        // The rows arrive turned already; the turn is not applied again.
        VisitRows([&](uint32_t y, const TColor32* row) {
            std::memcpy(out.data() + y * w * 4, row, w * 4);
            return true;
        });
        return;
    } else if (!DecompressKnownSize(data.data(), data.size(), expected, out)) {
        // Not a clean stream of at most the expected size: keep what inflates.
        out.assign(expected, 0);
        // Whatever InflatePrefix cannot produce stays zero from the assign above.
        InflatePrefix(data.data(), data.size(), out.data(), expected);
    } else if (out.size() < expected) {
        // A short stream is padded with zeros so that ApplyTurn sees a full buffer; ApplyTurn
        // leaves a shorter one unturned.
        out.resize(expected, 0);
    }
    ApplyTurn(out, turn_);
}

// Replaces any unpacked pixels with a fresh decode of the packed source, turn applied. packed_ and
// turn_ are kept, so the two forms then describe the same picture.
void TKVBitmap::Unpack() {
    if (!packed_) return;
    FreePixels();
    DecodePackedInto(pixels_);
    hasPixels_ = true;
}

void TKVBitmap::Pack() {
    if (!hasPixels_) return;
    // With no packed source yet, the pixels are compressed as they stand, under turn 0.
    if (!packed_) {
        auto source = std::make_shared<PackedSource>();
        source->data = CompressBuffer(pixels_.data(), pixels_.size(), CompressionLevel::Default);
        packed_ = std::move(source);
        turn_ = 0;
    }
    // Otherwise the packed bytes (with their pending turn) already hold
    // exactly these pixels: dropping the unpacked copy is all packing needs.
    FreePixels();
    indices_ = Bytes();
    palette_ = Bytes();
    hasPalette_ = false;
}

// out always ends with PixelCount() entries; forms holding less leave the rest at 0.
void TKVBitmap::ReadPixels(std::vector<TColor32>& out) const {
    size_t count = PixelCount();
    out.assign(count, 0);
    if (count == 0) return;
    if (hasPixels_) {
        std::memcpy(out.data(), pixels_.data(), std::min(pixels_.size(), count * 4));
    } else if (packed_) {
        Bytes buffer;
        DecodePackedInto(buffer);
        std::memcpy(out.data(), buffer.data(), count * 4);
    } else if (hasPalette_) {
        for (size_t i = 0; i < count; ++i) out[i] = Pixel(i);
    }
}

// Returns the first pixel in displayed row-major order whose colour equals TransparentColor, or
// (-1, -1) when transparency is off or no pixel matches.
ShapePoint TKVBitmap::FindTransparentPixel() const {
    if (!Transparent || width_ == 0 || height_ == 0) return {};
    size_t count = PixelCount();
    size_t found = count;
    // Pixel covers the pixel and palette forms; with no form at all, every Pixel call gives 0.
    if (hasPixels_ || hasPalette_ || !packed_) {
        for (size_t i = 0; i < count && found == count; ++i)
            if (Pixel(i) == TransparentColor) found = i;
    } else {
        // Row by row: rows the data does not hold are all 0.
        std::vector<bool> isHeld(height_, false);
        const bool topDown = !(turn_ & kTurnFlip);
        // found is only lowered by rows before it, so rows arriving bottom-up still yield the
        // earliest match.
        VisitRows([&](uint32_t y, const TColor32* row) {
            isHeld[y] = true;
            size_t at = static_cast<size_t>(y) * width_;
            if (at < found) {
                for (size_t x = 0; x < width_; ++x)
                    if (row[x] == TransparentColor) {
                        found = at + x;
                        break;
                    }
            }
            // Top-down rows can stop at the first match, since no later row lies above it.
            return !(topDown && found < count);
        });
        // A row the data never delivered counts as all 0, so with key 0 its first pixel matches if
        // it comes before the one already found.
        if (TransparentColor == 0) {
            for (uint32_t y = 0; y < height_; ++y)
                if (!isHeld[y]) {
                    found = std::min(found, static_cast<size_t>(y) * width_);
                    break;
                }
        }
    }
    if (found == count) return {};
    return {static_cast<int>(found % width_), static_cast<int>(found / width_)};
}

// Sizes the surface to the picture and copies the pixels; when useTransparency and Transparent are
// both set, key-coloured pixels become 0. Non-palette pictures are unpacked first and stay
// unpacked.
void TKVBitmap::DrawTo(TBitmap32& surface, bool useTransparency) {
    surface.SetSize(width_, height_);
    if (surface.Empty()) return;
    bool transparent = useTransparency && Transparent;
    size_t count = PixelCount();
    TColor32* out = surface.Bits();
    if (IsPalette()) {
        for (size_t i = 0; i < count; ++i) {
            TColor32 c = Pixel(i);
            out[i] = (transparent && c == TransparentColor) ? 0 : c;
        }
    } else {
        if (!hasPixels_) Unpack();
        if (hasPixels_) {
            // Only the held pixels are written here; the rest of the surface is not touched.
            size_t n = std::min(pixels_.size() / 4, count);
            if (!transparent) {
                std::memcpy(out, pixels_.data(), n * 4);
            } else {
                for (size_t i = 0; i < n; ++i) {
                    TColor32 c = Load32(pixels_.data() + i * 4);
                    out[i] = c == TransparentColor ? 0 : c;
                }
            }
        }
    }
    surface.Changed();
}

// A short index block cannot be turned in place (its missing pixels have no
// index): the picture becomes true colour first, keeping its key colour.
void TKVBitmap::ResolveToTrueColour() {
    std::vector<TColor32> resolved;
    ReadPixels(resolved);
    TBitmap32 surface(width_, height_);
    std::copy(resolved.begin(), resolved.end(), surface.Bits());
    // Assigning from a TBitmap32 sets Transparent to false, so both values are saved and restored.
    bool t = Transparent;
    TColor32 tc = TransparentColor;
    Assign(surface);
    Transparent = t;
    TransparentColor = tc;
}

// Unpacked pixels are turned in place; with a packed source the pending turn is toggled as well,
// so both forms keep describing the same picture. A palette picture with a full index block
// reverses its indices row by row.
void TKVBitmap::MirrorHorizontal() {
    if (hasPixels_) ApplyTurn(pixels_, kTurnMirror);
    if (packed_) {
        turn_ ^= kTurnMirror;
        return;
    }
    if (hasPixels_ || !hasPalette_) return;
    if (indices_.size() < PixelCount()) {
        ResolveToTrueColour();
        ApplyTurn(pixels_, kTurnMirror);
        return;
    }
    for (size_t y = 0; y < height_; ++y)
        std::reverse(indices_.begin() + y * width_, indices_.begin() + (y + 1) * width_);
}

// Works like MirrorHorizontal but swaps whole rows instead of reversing them; a single-row index
// block needs no change.
void TKVBitmap::FlipVertical() {
    if (hasPixels_) ApplyTurn(pixels_, kTurnFlip);
    if (packed_) {
        turn_ ^= kTurnFlip;
        return;
    }
    if (hasPixels_ || !hasPalette_) return;
    if (indices_.size() < PixelCount()) {
        ResolveToTrueColour();
        ApplyTurn(pixels_, kTurnFlip);
        return;
    }
    if (height_ < 2) return;
    for (size_t a = 0, b = height_ - 1u; a < b; ++a, --b)
        std::swap_ranges(indices_.begin() + a * width_, indices_.begin() + (a + 1) * width_,
                         indices_.begin() + b * width_);
}

// Writes the spans of every pixel that differs from TransparentColor into spans (cleared first)
// and returns the first such pixel. With firstOnly, spans is neither cleared nor written. Packed
// pictures drop their unpacked pixels at the end.
ShapePoint TKVBitmap::ComputeShape(MemoryStream& spans, bool firstOnly) {
    if (!firstOnly) spans.Clear();
    ShapePoint first;
    if (width_ == 0 || height_ == 0) {
        if (packed_) FreePixels();
        return first;
    }
    Bytes runs;
    Bytes* target = firstOnly ? nullptr : &runs;
    if (hasPixels_) {
        first = ScanPixelBuffer(pixels_, width_, height_, TransparentColor, firstOnly, target);
    } else if (hasPalette_) {
        // Background test per palette entry, then per index.
        bool background[256];
        for (int e = 0; e < 256; ++e) {
            size_t off = static_cast<size_t>(e) * 4;
            TColor32 c = off + 4 <= palette_.size() ? Load32(palette_.data() + off) : 0;
            background[e] = c == TransparentColor;
        }
        const Bytes& idx = indices_;
        // Indices past a short block count as colour 0, so they are background only when the key
        // is 0.
        bool missingIsBackground = TransparentColor == 0;
        first = ScanRuns(width_, height_, 0u, firstOnly, target, [&](size_t i) -> uint32_t {
            bool bg = i < idx.size() ? background[idx[i]] : missingIsBackground;
            return bg ? 0u : 1u;
        });
    } else {
        LastShape& cache = LastShapeCache();
        auto cached = cache.source.lock();
        // A hit needs the same live source, the same key and the same size; only the turn may
        // differ.
        if (packed_ && cached && cache.sourceAddress == packed_.get() &&
            cache.key == TransparentColor && cache.width == width_ && cache.height == height_) {
            // Spans cached under one turn serve another by turning with the XOR of the two: cached
            // mirror and current flip give 3, which is mirror and flip together.
            uint8_t diff = cache.turn ^ turn_;
            runs = TurnSpans(cache.spans, width_, height_, diff & kTurnMirror, diff & kTurnFlip);
            first = FirstSpanPoint(runs);
        } else {
            runs = PackedShape();
            first = FirstSpanPoint(runs);
            if (packed_) {
                cache.source = packed_;
                cache.sourceAddress = packed_.get();
                cache.key = TransparentColor;
                cache.width = width_;
                cache.height = height_;
                cache.turn = turn_;
                cache.spans = runs;
            }
        }
    }
    if (!firstOnly) spans.Write(runs.data(), runs.size());
    // No unpacked copy is kept beside packed bytes once the shape is known.
    if (packed_) FreePixels();
    return first;
}

// Row by row from the packed bytes: rows the data does not hold are all 0,
// one full-width run each unless 0 is the background colour.
Bytes TKVBitmap::PackedShape() const {
    const TColor32 key = TransparentColor;
    // Each held row's runs, in the order the rows come.
    Bytes held;
    // Rows may arrive in any order (flipped or banded), so each row's slice of held is recorded
    // under its row number, and the stream is rebuilt in row order below.
    std::vector<std::pair<uint32_t, size_t>> rows;  // row, end offset in `held`
    VisitRows([&](uint32_t y, const TColor32* row) {
        ScanRuns(width_, 1, key, false, &held, [row](size_t i) { return row[i]; });
        rows.emplace_back(y, held.size());
        return true;
    });
    // The runs were written for row 0: put in each run's row as it is copied.
    std::vector<std::pair<size_t, size_t>> rowBytes(height_, {0, 0});
    std::vector<bool> isHeld(height_, false);
    size_t start = 0;
    for (const auto& [y, end] : rows) {
        rowBytes[y] = {start, end};
        isHeld[y] = true;
        start = end;
    }
    Bytes out;
    const bool zeroIsOpaque = key != 0;
    for (uint32_t y = 0; y < height_; ++y) {
        if (!isHeld[y]) {
            if (zeroIsOpaque) AppendSpan(out, 0, static_cast<uint16_t>(y), width_);
            continue;
        }
        // Each record's y field (bytes 2 and 3) is skipped and replaced by the real row.
        for (size_t o = rowBytes[y].first; o + 6 <= rowBytes[y].second; o += 6) {
            uint16_t xStart = static_cast<uint16_t>(held[o] | (held[o + 1] << 8));
            uint16_t xEnd = static_cast<uint16_t>(held[o + 4] | (held[o + 5] << 8));
            AppendSpan(out, xStart, static_cast<uint16_t>(y), xEnd);
        }
    }
    return out;
}

// Draws this picture opaque and other with its transparency, blends other onto it at (x, y), and
// stores the result as unpacked true colour while keeping this picture's transparency settings.
// DrawTo may leave either picture unpacked.
void TKVBitmap::BlendFrom(int x, int y, TKVBitmap& other) {
    TBitmap32 back;
    TBitmap32 front;
    DrawTo(back, false);
    other.DrawTo(front, true);
    front.DrawTo(back, x, y, DrawMode::Blend);
    bool transparent = Transparent;
    TColor32 transparentColor = TransparentColor;
    Assign(back);
    Transparent = transparent;
    TransparentColor = transparentColor;
}

// Counts capacities, not sizes. A shared packed source is split evenly among its current owners,
// so three copies sharing 300 bytes count 100 each, plus a share of the struct.
size_t TKVBitmap::ResidentBytes() const {
    size_t n = pixels_.capacity() + indices_.capacity() + palette_.capacity();
    if (packed_) {
        long owners = std::max(1L, packed_.use_count());
        n += (packed_->data.capacity() + sizeof(PackedSource)) / static_cast<size_t>(owners);
    }
    return n;
}

// Finds runs of pixels whose Windows colour (0x00BBGGRR, from ColorAt) differs from keyColor, row
// by row. A picture wider or taller than 0xffff gives no spans.
std::vector<ShapeSpan> BitmapToRegion(const WindowsBitmap& bitmap, uint32_t keyColor) {
    std::vector<ShapeSpan> spans;
    if (bitmap.Empty() || bitmap.width > 0xffff || bitmap.height > 0xffff) return spans;
    for (int y = 0; y < bitmap.height; ++y) {
        int x = 0;
        while (x < bitmap.width) {
            while (x < bitmap.width && bitmap.ColorAt(x, y) == keyColor) ++x;
            if (x >= bitmap.width) break;
            int start = x;
            while (x < bitmap.width && bitmap.ColorAt(x, y) != keyColor) ++x;
            spans.push_back(
                {static_cast<uint16_t>(start), static_cast<uint16_t>(y), static_cast<uint16_t>(x)});
        }
    }
    return spans;
}

}  // namespace vz
