/*
 * Tests TKVBitmap, which holds pixels in one of three forms: unpacked 32-bit pixels, zlib-packed
 * pixels, or palette indices with a colour table. PackedBlock and PaletteBlock write the layout
 * LoadFromStream reads (width, height, a format byte, then the data). Make loads a picture in the
 * wanted form with opaque black B as the transparent key. The tests check that shapes, pixels,
 * mirroring, flipping, packing, saving and drawing agree across all three forms. They also check
 * how short, corrupt or oversized data reads, and cover Color32, BlendFrom, BitmapToRegion and
 * TurnSpans.
 */
#include <gtest/gtest.h>

#include "image/kvBitmap.h"
#include "data/Deflate.h"

using namespace vz;

namespace {

constexpr TColor32 B = 0xff000000;  // opaque black: the background below
constexpr TColor32 R = 0xffff0000;
constexpr TColor32 G = 0xff00ff00;
constexpr TColor32 Z = 0x00000000;  // black with alpha 0: not the background

// Pixels row by row, top row first, w × h of them.
struct Picture {
    uint16_t w, h;
    std::vector<TColor32> px;
};

// Width and height as 32-bit values, the packed format byte, then a length-prefixed blob of the
// pixels deflated as 4-byte values in memory order.
Bytes PackedBlock(uint16_t w, uint16_t h, const std::vector<TColor32>& px) {
    MemoryStream s;
    WriteInt32(s, w);
    WriteInt32(s, h);
    WriteByte(s, kFormatPacked);
    WriteBlob(s, CompressBuffer(reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4,
                                CompressionLevel::Default));
    return s.TakeData();
}

// Indices as a blob, then the palette's byte count (4 per colour) and the colours themselves.
Bytes PaletteBlock(uint16_t w, uint16_t h, const Bytes& indices,
                   const std::vector<TColor32>& palette) {
    MemoryStream s;
    WriteInt32(s, w);
    WriteInt32(s, h);
    WriteByte(s, kFormatPalette);
    WriteBlob(s, indices);
    WriteInt32(s, static_cast<int32_t>(palette.size() * 4));
    s.Write(palette.data(), palette.size() * 4);
    return s.TakeData();
}

// The reader must stop exactly at the block's last byte.
TKVBitmap Load(const Bytes& block) {
    MemoryStream s(block);
    TKVBitmap bmp;
    bmp.LoadFromStream(s);
    EXPECT_TRUE(s.AtEnd());
    return bmp;
}

enum class Rep { TrueColor, Packed, Palette };

// The picture in one of the three representations, background black.
TKVBitmap Make(const Picture& p, Rep rep) {
    TKVBitmap bmp;
    // Colours are indexed in first-seen order, so kSample gives B, R, G, Z as indices 0 to 3.
    if (rep == Rep::Palette) {
        std::vector<TColor32> palette;
        Bytes indices;
        for (TColor32 c : p.px) {
            auto it = std::find(palette.begin(), palette.end(), c);
            if (it == palette.end()) it = palette.insert(palette.end(), c);
            indices.push_back(static_cast<uint8_t>(it - palette.begin()));
        }
        bmp = Load(PaletteBlock(p.w, p.h, indices, palette));
    } else {
        bmp = Load(PackedBlock(p.w, p.h, p.px));
        // Drawing the packed picture and assigning the surface back leaves unpacked pixels only;
        // PackAndUnpackRoundTrip relies on there being no packed bytes.
        if (rep == Rep::TrueColor) {
            TBitmap32 surface;
            bmp.DrawTo(surface, false);
            bmp.Assign(surface);
        }
    }
    bmp.Transparent = true;
    bmp.TransparentColor = B;
    return bmp;
}

// With false ComputeShape writes the spans; the first opaque point it returns is handed back
// through first.
std::vector<ShapeSpan> Shape(TKVBitmap& bmp, ShapePoint* first = nullptr) {
    MemoryStream spans;
    ShapePoint p = bmp.ComputeShape(spans, false);
    if (first) *first = p;
    return DecodeSpans(spans.Data());
}

std::vector<TColor32> PixelsOf(const TKVBitmap& bmp) {
    std::vector<TColor32> out;
    bmp.ReadPixels(out);
    return out;
}

// Mirror reverses each row and flip reverses the row order, both on the source indices.
Picture Turned(const Picture& p, bool mirror, bool flip) {
    Picture t = p;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            int sx = mirror ? p.w - 1 - x : x;
            int sy = flip ? p.h - 1 - y : y;
            t.px[y * p.w + x] = p.px[sy * p.w + sx];
        }
    return t;
}

// 5 x 4: runs inside rows, one touching the right edge, one row empty, and a
// pixel of background RGB with another alpha that must count as opaque.
const Picture kSample = {5, 4, {B, R, R, B, G,  //
                                B, B, B, B, B,  //
                                Z, B, G, G, G,  //
                                B, B, B, B, R}};

}  // namespace

TEST(kvBitmap, ShapeRunsArePixelExact) {
    for (Rep rep : {Rep::TrueColor, Rep::Packed, Rep::Palette}) {
        SCOPED_TRACE(static_cast<int>(rep));
        TKVBitmap bmp = Make(kSample, rep);
        ShapePoint first;
        // Row 1 is all background and gives no span; Z at (0, 2) shares B's colour bits but not
        // its alpha, so it counts as opaque; the run at (4, 0) ends at the right edge, 5.
        EXPECT_EQ(Shape(bmp, &first),
                  (std::vector<ShapeSpan>{{1, 0, 3}, {4, 0, 5}, {0, 2, 1}, {2, 2, 5}, {4, 3, 5}}));
        EXPECT_EQ(first, (ShapePoint{1, 0}));
    }
}

TEST(kvBitmap, FirstOnlyStopsAtTheFirstOpaquePixelAndWritesNothing) {
    TKVBitmap bmp = Make({3, 2, {B, B, B, B, B, G}}, Rep::Packed);
    // The stream starts with two bytes that must survive untouched.
    MemoryStream spans(Bytes{9, 9});
    EXPECT_EQ(bmp.ComputeShape(spans, true), (ShapePoint{2, 1}));
    EXPECT_EQ(spans.Data(), (Bytes{9, 9}));
    EXPECT_FALSE(bmp.HasPixels());  // packed pictures return to packed form
}

TEST(kvBitmap, EmptyAndFullyTransparentPicturesHaveNoShape) {
    TKVBitmap empty;
    empty.Transparent = true;
    ShapePoint first;
    EXPECT_TRUE(Shape(empty, &first).empty());
    EXPECT_EQ(first, ShapePoint{});
    TBitmap32 surface(3, 3);
    // Drawing the empty picture leaves the 3 × 3 surface empty instead of keeping its old size.
    empty.DrawTo(surface, true);
    EXPECT_TRUE(surface.Empty());

    TKVBitmap clear = Make({2, 2, {B, B, B, B}}, Rep::Packed);
    EXPECT_TRUE(Shape(clear, &first).empty());
    EXPECT_EQ(first, ShapePoint{});
}

TEST(kvBitmap, MirrorAndFlipTurnPixelsAndShapesInEveryRepresentation) {
    for (Rep rep : {Rep::TrueColor, Rep::Packed, Rep::Palette})
        for (auto [mirror, flip] : {std::pair{true, false}, {false, true}, {true, true}}) {
            SCOPED_TRACE(testing::Message() << int(rep) << mirror << flip);
            TKVBitmap original = Make(kSample, rep);
            // Shape the original first, as the loader does, so turned copies of a
            // packed picture may take their shape from it.
            Shape(original);
            TKVBitmap turned;
            turned.Assign(original);
            if (mirror) turned.MirrorHorizontal();
            if (flip) turned.FlipVertical();
            Picture expected = Turned(kSample, mirror, flip);
            // The reference is true-colour, built from already turned pixels, so its shape and
            // first point come from scratch.
            TKVBitmap reference = Make(expected, Rep::TrueColor);
            ShapePoint a, b;
            EXPECT_EQ(Shape(turned, &a), Shape(reference, &b));
            EXPECT_EQ(a, b);
            EXPECT_EQ(PixelsOf(turned), expected.px);
            TBitmap32 surface;
            turned.DrawTo(surface, false);
            EXPECT_EQ(surface.Pixels(), expected.px);
            EXPECT_EQ(PixelsOf(original), kSample.px);  // the copy is independent
        }
}

TEST(kvBitmap, TurningAPackedPictureKeepsItPackedAndSharesTheBytes) {
    TKVBitmap original = Make(kSample, Rep::Packed);
    TKVBitmap mirrored(original);
    mirrored.MirrorHorizontal();
    EXPECT_TRUE(mirrored.IsPacked());
    Shape(mirrored);
    EXPECT_TRUE(mirrored.IsPacked());
    EXPECT_EQ(PixelsOf(mirrored), Turned(kSample, true, false).px);
    // Unpacking, mirroring back and packing again returns the original pixels
    // without a second packed copy.
    mirrored.Unpack();
    mirrored.MirrorHorizontal();
    mirrored.Pack();
    EXPECT_EQ(PixelsOf(mirrored), kSample.px);
    // Together the two may hold at most one packed size plus 200 bytes.
    EXPECT_LT(original.ResidentBytes() + mirrored.ResidentBytes(),
              static_cast<size_t>(original.PackedSize()) + 200);
}

TEST(kvBitmap, PackAndUnpackRoundTrip) {
    TKVBitmap bmp = Make(kSample, Rep::TrueColor);
    ASSERT_FALSE(bmp.HasPackedData());
    bmp.Pack();
    EXPECT_TRUE(bmp.IsPacked());
    int32_t packedSize = bmp.PackedSize();
    bmp.Pack();  // nothing unpacked: nothing to do
    EXPECT_EQ(bmp.PackedSize(), packedSize);
    bmp.Unpack();
    EXPECT_TRUE(bmp.HasPixels());
    // Unpacking keeps the packed bytes alongside the pixels; PixelBytes is 5 × 4 pixels × 4 bytes
    // = 80.
    EXPECT_TRUE(bmp.HasPackedData());
    EXPECT_EQ(bmp.PixelBytes(), 5 * 4 * 4);
    EXPECT_EQ(PixelsOf(bmp), kSample.px);
    bmp.Pack();
    EXPECT_TRUE(bmp.IsPacked());
    EXPECT_EQ(PixelsOf(bmp), kSample.px);

    TKVBitmap palette = Make(kSample, Rep::Palette);
    // Pack leaves a palette picture in palette form.
    palette.Pack();
    EXPECT_TRUE(palette.IsPalette());
    EXPECT_EQ(PixelsOf(palette), kSample.px);
}

TEST(kvBitmap, MalformedPixelDataReadsAsTransparentBlack) {
    // Packed pixels inflating to fewer bytes than the picture needs.
    std::vector<TColor32> two = {R, G};
    Bytes shortBlock = PackedBlock(2, 2, two);
    // Only two pixels inflate for a 2 × 2 picture, so the last two read 0.
    EXPECT_EQ(PixelsOf(Load(shortBlock)), (std::vector<TColor32>{R, G, 0, 0}));
    // Bytes that are no zlib stream at all, and a stream cut in the middle.
    MemoryStream garbage;
    WriteInt32(garbage, 2);
    WriteInt32(garbage, 1);
    WriteByte(garbage, kFormatPacked);
    WriteBlob(garbage, Bytes{1, 2, 3, 4, 5});
    TKVBitmap bad = Load(garbage.TakeData());
    // Five bytes that are no zlib stream give 0 for every pixel, read or drawn.
    EXPECT_EQ(PixelsOf(bad), (std::vector<TColor32>{0, 0}));
    TBitmap32 surface;
    bad.DrawTo(surface, false);
    EXPECT_EQ(surface.Pixels(), (std::vector<TColor32>{0, 0}));
    std::vector<TColor32> many(64, R);
    // 64 red pixels, 256 bytes, deflated at level None and cut in half; pixel 20 (bytes 80 to 83)
    // is recovered, pixel 63 at the end is not.
    Bytes body = CompressBuffer(reinterpret_cast<const uint8_t*>(many.data()), many.size() * 4,
                                CompressionLevel::None);
    body.resize(body.size() / 2);
    MemoryStream cutStream;
    WriteInt32(cutStream, 8);
    WriteInt32(cutStream, 8);
    WriteByte(cutStream, kFormatPacked);
    WriteBlob(cutStream, body);
    std::vector<TColor32> salvaged = PixelsOf(Load(cutStream.TakeData()));
    ASSERT_EQ(salvaged.size(), 64u);
    EXPECT_EQ(salvaged[0], R);
    EXPECT_EQ(salvaged[20], R);  // what inflated before the cut is kept
    EXPECT_EQ(salvaged[63], 0u);
    // More pixels inflate than the picture holds: the rest is ignored.
    EXPECT_EQ(PixelsOf(Load(PackedBlock(1, 1, two))), (std::vector<TColor32>{R}));

    // Palette indices past the palette, and an index block shorter than the
    // picture; a short block still mirrors and shapes correctly.
    TKVBitmap pal = Load(PaletteBlock(3, 2, Bytes{0, 1, 7, 1}, {B, R}));
    // Index 7 has no palette entry and the block ends after four indices, so positions 2, 4 and 5
    // read 0.
    EXPECT_EQ(PixelsOf(pal), (std::vector<TColor32>{B, R, 0, R, 0, 0}));
    pal.Transparent = true;
    pal.TransparentColor = B;
    // 0 is not the key B, so those pixels are opaque: row 0 from x = 1 and all of row 1.
    EXPECT_EQ(Shape(pal), (std::vector<ShapeSpan>{{1, 0, 3}, {0, 1, 3}}));
    pal.MirrorHorizontal();
    // Each row is reversed, missing pixels included.
    EXPECT_EQ(PixelsOf(pal), (std::vector<TColor32>{0, R, B, 0, 0, R}));
}

TEST(kvBitmap, StreamLayoutErrors) {
    // A format byte other than 0 or 1 stops reading right after it.
    MemoryStream s;
    WriteInt32(s, 4);
    WriteInt32(s, 4);
    WriteByte(s, 7);
    WriteInt32(s, 1234);
    s.Seek(0);
    TKVBitmap bmp;
    bmp.LoadFromStream(s);
    // 4 + 4 + 1 = 9 bytes read; the trailing 1234 stays in the stream.
    EXPECT_EQ(s.Position(), 9u);
    EXPECT_EQ(bmp.Width(), 0);
    EXPECT_EQ(bmp.Format(), 7);

    // Counts the stream cannot hold are read errors, not allocations.
    for (int32_t n : {-1, 100, 0x7fffffff}) {
        MemoryStream t;
        WriteInt32(t, 2);
        WriteInt32(t, 2);
        WriteByte(t, kFormatPacked);
        WriteInt32(t, n);
        t.Seek(0);
        EXPECT_THROW(bmp.LoadFromStream(t), EStreamReadError) << n;
    }
    // Width and height keep their low 16 bits; a picture too large to hold is
    // read past and stays empty.
    MemoryStream big;
    WriteInt32(big, 0x10002);
    WriteInt32(big, 0x30001);
    WriteByte(big, kFormatPalette);
    WriteBlob(big, Bytes{0, 0});
    WriteBlob(big, Bytes{});
    big.Seek(0);
    bmp.LoadFromStream(big);
    EXPECT_EQ(bmp.Width(), 2);
    EXPECT_EQ(bmp.Height(), 1);
    // 65535 × 65535 with one index: Load still checks the whole block was read, and the width
    // stays 0.
    Bytes huge = PaletteBlock(0xffff, 0xffff, Bytes{1}, {R});
    TKVBitmap none = Load(huge);
    EXPECT_EQ(none.Width(), 0);
}

TEST(kvBitmap, SaveToStreamRoundTripsEveryRepresentation) {
    for (Rep rep : {Rep::TrueColor, Rep::Packed, Rep::Palette}) {
        TKVBitmap bmp = Make(kSample, rep);
        bmp.FlipVertical();
        MemoryStream s;
        bmp.SaveToStream(s);
        s.Seek(0);
        TKVBitmap back;
        back.LoadFromStream(s);
        EXPECT_TRUE(s.AtEnd());
        // True-colour and packed pictures are both saved packed; palette pictures stay palette.
        EXPECT_EQ(back.Format(), rep == Rep::Palette ? kFormatPalette : kFormatPacked);
        EXPECT_EQ(PixelsOf(back), Turned(kSample, false, true).px);
    }
    // Untouched packed bytes are written back as they were read.
    Bytes block = PackedBlock(kSample.w, kSample.h, kSample.px);
    MemoryStream s;
    // Byte for byte the block that was loaded.
    Load(block).SaveToStream(s);
    EXPECT_EQ(s.Data(), block);
}

TEST(kvBitmap, Color32SwapsRedAndBlueAndResolvesSystemColours) {
    // Windows 0x00BBGGRR becomes 0xffRRGGBB: 0x00332211 gives 0xff112233.
    EXPECT_EQ(Color32(0x00000000), 0xff000000u);
    EXPECT_EQ(Color32(0x00ffffff), 0xffffffffu);
    EXPECT_EQ(Color32(0x00332211), 0xff112233u);
    // With the top bit set the low byte picks a system colour from the lookup; index 15 maps to
    // 0x00010203, which is then swapped like any colour to 0xff030201.
    EXPECT_EQ(Color32(0x8000000f, [](int i) { return i == 15 ? 0x00010203u : 0u; }), 0xff030201u);
    EXPECT_EQ(Color32(0x80000005), 0xffffffffu);  // classic window colour
}

TEST(kvBitmap, DrawToWithTransparencyClearsTheBackground) {
    for (Rep rep : {Rep::Packed, Rep::Palette}) {
        TKVBitmap bmp = Make({2, 1, {B, R}}, rep);
        TBitmap32 surface;
        uint64_t before = surface.ChangeCount();
        // With true, pixels equal to the key B are drawn as 0; with false they stay B.
        bmp.DrawTo(surface, true);
        EXPECT_EQ(surface.Pixels(), (std::vector<TColor32>{0, R}));
        EXPECT_GT(surface.ChangeCount(), before);
        bmp.DrawTo(surface, false);
        EXPECT_EQ(surface.Pixels(), (std::vector<TColor32>{B, R}));
    }
}

TEST(kvBitmap, BlendFromMixesByAlphaAndClips) {
    TKVBitmap back = Make({2, 2, {R, R, R, R}}, Rep::TrueColor);
    back.Transparent = false;
    // These settings must come through BlendFrom unchanged.
    back.TransparentColor = 0xff123456;
    // front keeps B as its key from Make, so its first pixel is skipped; its second is blue with
    // alpha 0x80.
    TKVBitmap front = Make({2, 1, {B, 0x80000000 | 0x0000ff}}, Rep::TrueColor);
    back.BlendFrom(1, 1, front);
    std::vector<TColor32> px = PixelsOf(back);
    EXPECT_EQ(px[0], R);
    EXPECT_EQ(px[2], R);
    // (1,1) gets front's background pixel (made transparent): unchanged; the
    // half-transparent blue pixel falls outside and is clipped.
    EXPECT_EQ(px[3] & 0xffffff, R & 0xffffff);
    // Now the blue pixel lands on (1, 0): red 255 falls to 0x7f and blue rises to 0x80.
    back.BlendFrom(0, 0, front);
    px = PixelsOf(back);
    EXPECT_EQ(px[1] & 0xffffff, 0x7f0080u);
    EXPECT_FALSE(back.Transparent);
    EXPECT_EQ(back.TransparentColor, 0xff123456u);

    std::vector<TColor32> before = PixelsOf(back);
    // Entirely outside the 2 × 2 picture, so nothing changes.
    back.BlendFrom(5, -7, front);
    EXPECT_EQ(PixelsOf(back), before);
}

TEST(kvBitmap, OrdinaryBitmapsConvertBothWays) {
    WindowsBitmap win;
    win.width = 2;
    win.height = 1;
    win.pixels = {0xff102030, 0x00000000};  // the second pixel undefined
    win.transparent = true;
    // In Windows order; Color32 makes it 0xff102030, the first pixel, which FindTransparentPixel
    // finds at (0, 0).
    win.transparentColor = 0x00302010;
    TKVBitmap bmp;
    bmp.Assign(win);
    EXPECT_EQ(PixelsOf(bmp), (std::vector<TColor32>{0xff102030, 0}));
    EXPECT_TRUE(bmp.Transparent);
    EXPECT_EQ(bmp.TransparentColor, 0xff102030u);
    EXPECT_EQ(bmp.FindTransparentPixel(), (ShapePoint{0, 0}));

    WindowsBitmap out;
    // Converting back keeps the Windows-order key, and the undefined pixel reads 0.
    bmp.AssignToBitmap(out);
    EXPECT_EQ(out.width, 2);
    EXPECT_TRUE(out.transparent);
    EXPECT_EQ(out.transparentColor, 0x00302010u);
    EXPECT_EQ(out.ColorAt(1, 0), 0u);

    bmp.Transparent = false;
    EXPECT_EQ(bmp.FindTransparentPixel(), ShapePoint{});
}

TEST(kvBitmap, BitmapToRegionCoversEveryNonKeyPixel) {
    WindowsBitmap win;
    win.width = 4;
    win.height = 2;
    uint32_t k = 0xff00ff00;  // green: Windows colour 0x0000ff00
    win.pixels = {k, 0xff000001, 0xff000001, k, 0xff000001, k, k, 0xffffffff};
    // Row 0 is key, dark, dark, key; row 1 is dark, key, key, white; so the spans cover x 1..2,
    // then x 0 and x 3.
    EXPECT_EQ(BitmapToRegion(win, 0x0000ff00),
              (std::vector<ShapeSpan>{{1, 0, 3}, {0, 1, 1}, {3, 1, 4}}));
    EXPECT_TRUE(BitmapToRegion(WindowsBitmap(), 0).empty());
    win.pixels.assign(8, k);
    EXPECT_TRUE(BitmapToRegion(win, 0x0000ff00).empty());
}

TEST(ShapeSpans, TurningKeepsStreamOrder) {
    Bytes spans = EncodeSpans({{0, 0, 1}, {3, 0, 5}, {2, 2, 4}});
    // Mirroring in width 5 maps [start, end) to [5 - end, 5 - start): {3, 0, 5} becomes {0, 0, 2}
    // and is placed before {4, 0, 5}, keeping row-then-x order.
    EXPECT_EQ(DecodeSpans(TurnSpans(spans, 5, 3, true, false)),
              (std::vector<ShapeSpan>{{0, 0, 2}, {4, 0, 5}, {1, 2, 3}}));
    // Flipping in height 3 sends row y to 2 - y, and the output is again ordered by row.
    EXPECT_EQ(DecodeSpans(TurnSpans(spans, 5, 3, false, true)),
              (std::vector<ShapeSpan>{{2, 0, 4}, {0, 2, 1}, {3, 2, 5}}));
    // An empty span stream has no first point.
    EXPECT_EQ(FirstSpanPoint(Bytes{}), ShapePoint{});
}
