#pragma once
// TKVBitmap: the in-memory picture of one animation frame, 32-bit pixels with
// alpha kept unpacked, zlib-packed or as an 8-bit palette picture, and what the
// character display needs of it: drawing, the outline of its opaque pixels as
// row spans, mirrored copies, blending, conversion to and from ordinary bitmaps.
//
// Memory: a packed picture shares its packed bytes with every copy made of it
// (`Assign`), and mirroring or flipping a packed picture records the turn
// instead of unpacking it; the turn is applied whenever the pixels are
// unpacked. So a frame and its mirror variants cost one packed buffer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/WireStream.h"
#include "image/Bitmap32.h"
#include "image/ShapeSpans.h"
#include "image/WindowsBitmap.h"

namespace vz {

// Looks up the current colour (0x00BBGGRR) of system colour `index`.
using SystemColorLookup = std::function<uint32_t(int index)>;

// The classic colour of system colour `index` (0 to 30), used when no live
// look-up is given; 0 for other indices.
uint32_t DefaultSystemColor(int index);

// A stored colour (0x00BBGGRR, or a system-colour code with the top bit set)
// as a TColor32: red and blue swapped into place, alpha 255.
TColor32 Color32(uint32_t color, const SystemColorLookup& lookup = {});

// The format byte of the stream layout.
constexpr uint8_t kFormatPacked = 0;
constexpr uint8_t kFormatPalette = 1;

class TKVBitmap {
public:
    TKVBitmap() = default;
    ~TKVBitmap() = default;
    // Copies behave like Assign (packed bytes are shared, not duplicated).
    TKVBitmap(const TKVBitmap& other) { Assign(other); }
    TKVBitmap& operator=(const TKVBitmap& other) {
        if (this != &other) Assign(other);
        return *this;
    }
    TKVBitmap(TKVBitmap&&) noexcept = default;
    TKVBitmap& operator=(TKVBitmap&&) noexcept = default;

    // Frees every buffer; sizes 0, Transparent false. TransparentColor and
    // Format stay as they are.
    void Clear();

    // Reads the stream layout: int32 width, int32 height (low 16 bits kept),
    // format byte, then packed pixels (format 0) or indices and palette
    // (format 1). Another format byte stops after it and leaves the picture
    // empty. Counts the stream cannot hold throw EStreamReadError. A picture
    // larger than kMaxPicturePixels is read past and left empty.
    void LoadFromStream(MemoryStream& s);
    // Writes the same layout: palette pictures as format 1, all others as
    // format 0 (packed bytes reused when they already are a plain zlib stream
    // of the pixels, deflated otherwise).
    void SaveToStream(MemoryStream& s) const;

    // Old layouts: a Windows bitmap file, zlib-compressed when `compressed`.
    // Decodes it at once (pixels present, every pixel opaque as for an
    // ordinary bitmap) and keeps the given bytes as the packed form, so
    // `ComputeShape` or `Pack` return the picture to a few compressed bytes.
    // Returns false and leaves the picture empty when it cannot be read.
    bool LoadFromBitmapFile(const uint8_t* data, size_t size, bool compressed);

    void Assign(const TKVBitmap& source);
    // An ordinary bitmap: every defined pixel becomes opaque; pixels the file
    // left undefined stay 0. Transparent and TransparentColor from it.
    void Assign(const WindowsBitmap& source, const SystemColorLookup& lookup = {});
    // Pixels copied as they are, alpha kept; Transparent stays false.
    void Assign(const TBitmap32& source);
    // Writes the picture into an ordinary bitmap (every pixel defined); when
    // Transparent and a background pixel exists, the bitmap is transparent
    // with the colour it now has there.
    void AssignToBitmap(WindowsBitmap& bitmap);

    // Sizes `surface` to the picture and fills it; with useTransparency (and
    // Transparent) background pixels become 0. Unpacks a packed picture and
    // leaves it unpacked.
    void DrawTo(TBitmap32& surface, bool useTransparency);

    // First pixel equal to TransparentColor in row order; (-1, -1) when not
    // Transparent or none.
    ShapePoint FindTransparentPixel() const;

    void MirrorHorizontal();
    void FlipVertical();

    // Writes the runs of pixels differing from TransparentColor into `spans`
    // (emptied first unless firstOnly) and returns the first such pixel, or
    // (-1, -1). With firstOnly nothing is written. A packed picture is
    // packed again afterwards.
    ShapePoint ComputeShape(MemoryStream& spans, bool firstOnly);

    // Inflates the packed bytes into the pixel buffer (packed bytes kept).
    // Bytes that do not inflate, or inflate short of Width x Height pixels,
    // leave the missing pixels 0.
    void Unpack();
    // Drops the unpacked pixels in favour of packed bytes (deflating them when
    // there are none yet); frees indices and palette. Palette pictures and
    // pictures without pixels are left alone.
    void Pack();

    // Blends `other` (its background made transparent) onto this picture with
    // its top-left corner at (x, y); the result is a true-colour picture.
    void BlendFrom(int x, int y, TKVBitmap& other);

    uint16_t Width() const { return width_; }
    uint16_t Height() const { return height_; }
    uint8_t Format() const { return format_; }
    int32_t PixelBytes() const;
    int32_t PackedSize() const;
    int32_t PaletteBytes() const { return static_cast<int32_t>(palette_.size()); }
    int32_t IndexBytes() const { return static_cast<int32_t>(indices_.size()); }
    bool HasPixels() const { return hasPixels_; }
    bool HasPackedData() const { return packed_ != nullptr; }
    bool HasPalette() const { return hasPalette_; }
    bool IsPalette() const { return hasPalette_ && !hasPixels_ && !packed_; }
    bool IsPacked() const { return packed_ && !hasPixels_; }

    // The colour of pixel i (row i / Width, column i % Width) without changing
    // the representation; 0 for pixels the data does not hold. Needs pixels
    // or palette: a packed-only picture reads as 0 (use ReadPixels).
    TColor32 Pixel(size_t i) const;
    // Every pixel resolved (packed pictures inflated into `out` only, palette
    // looked up), row-major, top row first. The representation is unchanged.
    void ReadPixels(std::vector<TColor32>& out) const;
    // Visits the rows the data holds, each as Width pixels with any pending
    // mirror applied, as (shown row, pixels); rows it does not visit are all
    // 0. Rows come top to bottom, but bottom to top for a packed picture
    // with a pending flip. Stops when `visit` returns false. Costs one row of
    // memory (an old bitmap file: the rows its data defines) and only as much
    // inflating as the packed bytes hold, whatever size the picture declares.
    using RowVisitor = std::function<bool(uint32_t y, const TColor32* row)>;
    void VisitRows(const RowVisitor& visit) const;
    // The number of rows VisitRows visits.
    uint32_t HeldRows() const;
    // Sizes `surface` to the top-left part of the picture at most maxWidth x
    // maxHeight and copies every pixel of it (background included); the
    // representation is unchanged. The frame player's view of a frame: a
    // window never shows more of a picture than its own size.
    void DrawClipped(TBitmap32& surface, int maxWidth, int maxHeight) const;

    // Bytes this picture keeps alive: pixels, indices, palette, and its share
    // of packed bytes (divided among the pictures sharing them).
    size_t ResidentBytes() const;

    bool Transparent = false;
    TColor32 TransparentColor = 0;

private:
    struct PackedSource;

    void DecodePackedInto(Bytes& out) const;
    Bytes PackedShape() const;
    void ApplyTurn(Bytes& pixels, uint8_t turn) const;
    void ResolveToTrueColour();
    void FreePixels();
    size_t PixelCount() const { return static_cast<size_t>(width_) * height_; }

    uint16_t width_ = 0;
    uint16_t height_ = 0;
    uint8_t format_ = kFormatPacked;
    // Unpacked pixels, 4 bytes each (little-endian TColor32).
    Bytes pixels_;
    bool hasPixels_ = false;
    // Packed bytes, shared between copies; never changed once made.
    std::shared_ptr<const PackedSource> packed_;
    // Mirror (bit 0) and flip (bit 1) still to apply to the packed pixels.
    uint8_t turn_ = 0;
    Bytes indices_;
    Bytes palette_;
    bool hasPalette_ = false;
};

// The spans of an ordinary bitmap's pixels whose colour differs from
// `keyColor` (0x00BBGGRR); empty (no region) when the bitmap is empty or every
// pixel has the key colour.
std::vector<ShapeSpan> BitmapToRegion(const WindowsBitmap& bitmap, uint32_t keyColor);

}  // namespace vz
