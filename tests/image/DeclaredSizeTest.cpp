// Pictures that declare more pixels than their data holds. Whatever size a
// picture claims, shapes, look-ups and drawing must agree with the picture
// as if it were materialised in full (missing pixels transparent black),
// without materialising it.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "data/Deflate.h"
#include "image/WindowsBitmap.h"
#include "image/kvBitmap.h"

using namespace vz;

namespace {

constexpr TColor32 kBlack = 0xff000000;
constexpr TColor32 kRed = 0xffff0000;
constexpr TColor32 kGreen = 0xff00ff00;

// A packed block declaring w x h but holding only `held` pixels.
Bytes ShortPackedBlock(uint16_t w, uint16_t h, const std::vector<TColor32>& held) {
    MemoryStream s;
    WriteInt32(s, w);
    WriteInt32(s, h);
    WriteByte(s, kFormatPacked);
    WriteBlob(s, CompressBuffer(reinterpret_cast<const uint8_t*>(held.data()), held.size() * 4,
                                CompressionLevel::Default));
    return s.TakeData();
}

TKVBitmap LoadBlock(const Bytes& block) {
    MemoryStream s(block);
    TKVBitmap bmp;
    bmp.LoadFromStream(s);
    return bmp;
}

// An 8-bit run-length bitmap file (bottom-up) with a two-colour palette.
Bytes Rle8File(int32_t w, int32_t h, const Bytes& codes) {
    MemoryStream f;
    const uint32_t palette[2] = {0x00ff0000, 0x0000ff00};
    const int32_t offBits = 14 + 40 + 8;
    WriteByte(f, 'B');
    WriteByte(f, 'M');
    WriteInt32(f, offBits + static_cast<int32_t>(codes.size()));
    WriteInt32(f, 0);
    WriteInt32(f, offBits);
    for (int32_t v : {40, w, h}) WriteInt32(f, v);
    WriteInt16(f, 1);
    WriteInt16(f, 8);
    for (int32_t v : {1, static_cast<int32_t>(codes.size()), 0, 0, 2, 0}) WriteInt32(f, v);
    for (uint32_t c : palette) WriteInt32(f, static_cast<int32_t>(c));
    f.Write(codes.data(), codes.size());
    return f.TakeData();
}

struct Turn {
    bool mirror, flip;
};

// What every read of `picture` must give, computed from its pixels in full
// (a true-colour picture, so none of the packed paths are involved).
struct Reference {
    std::vector<ShapeSpan> shape;
    ShapePoint first, background;
    std::vector<TColor32> pixels;
};

Reference Materialised(const TKVBitmap& picture, const std::vector<TColor32>& pixels) {
    TBitmap32 surface(picture.Width(), picture.Height());
    std::copy(pixels.begin(), pixels.end(), surface.Bits());
    TKVBitmap full;
    full.Assign(surface);
    full.Transparent = picture.Transparent;
    full.TransparentColor = picture.TransparentColor;
    Reference r;
    r.pixels = pixels;
    r.background = full.FindTransparentPixel();
    MemoryStream spans;
    r.first = full.ComputeShape(spans, false);
    r.shape = DecodeSpans(spans.Data());
    return r;
}

std::vector<TColor32> TurnedPixels(std::vector<TColor32> px, int w, int h, Turn turn) {
    std::vector<TColor32> out(px.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            out[size_t(y) * w + x] =
                px[size_t(turn.flip ? h - 1 - y : y) * w + (turn.mirror ? w - 1 - x : x)];
    return out;
}

void ExpectAgreesWithFullPicture(const TKVBitmap& picture, const std::vector<TColor32>& pixels,
                                 const std::string& what) {
    SCOPED_TRACE(what);
    Reference want = Materialised(picture, pixels);
    TKVBitmap copy(picture);
    ASSERT_FALSE(copy.HasPixels());
    MemoryStream spans;
    EXPECT_EQ(copy.ComputeShape(spans, false), want.first);
    EXPECT_EQ(DecodeSpans(spans.Data()), want.shape);
    MemoryStream none;
    EXPECT_EQ(copy.ComputeShape(none, true), want.first);
    EXPECT_EQ(copy.FindTransparentPixel(), want.background);
    // A window smaller than the picture shows its top-left corner.
    const int clipW = copy.Width() / 2 + 1, clipH = copy.Height() / 2 + 1;
    TBitmap32 clipped;
    copy.DrawClipped(clipped, clipW, clipH);
    ASSERT_EQ(clipped.Width(), clipW);
    ASSERT_EQ(clipped.Height(), clipH);
    for (int y = 0; y < clipH; ++y)
        for (int x = 0; x < clipW; ++x)
            ASSERT_EQ(clipped.Pixel(x, y), want.pixels[size_t(y) * copy.Width() + size_t(x)])
                << x << "," << y;
    EXPECT_FALSE(copy.HasPixels()) << "reading the picture unpacked it";
}

}  // namespace

TEST(DeclaredSize, ShortDataReadsLikeTheFullPictureInEveryTurnAndKey) {
    struct Source {
        std::string name;
        TKVBitmap picture;
        uint16_t w, h;
        std::vector<TColor32> pixels;  // unturned, in full
    };
    std::vector<Source> sources;
    // Two and a half rows of zlib data: a partial last row, then nothing. A
    // small picture, and one too large to be inflated in one go.
    for (auto [w, h] : {std::pair<uint16_t, uint16_t>{37, 23}, {4111, 1031}}) {
        std::vector<TColor32> held;
        for (int i = 0; i < w * 2 + w / 2; ++i)
            held.push_back(i % 7 == 0 ? kBlack : (i % 3 ? kRed : 0));
        std::vector<TColor32> padded = held;
        padded.resize(size_t(w) * h, 0);
        sources.push_back({"short zlib pixels " + std::to_string(w),
                           LoadBlock(ShortPackedBlock(w, h, held)), w, h, padded});
    }
    // Bottom row: 5 red, a delta up 9 rows and right 4, 3 green, end.
    const uint16_t w = 37, h = 23;
    Bytes rle;
    for (uint8_t b : {5, 0, 0, 2, 4, 9, 3, 1, 0, 1}) rle.push_back(b);
    Bytes file = Rle8File(w, h, rle);
    TKVBitmap fromFile;
    ASSERT_TRUE(fromFile.LoadFromBitmapFile(file.data(), file.size(), false));
    WindowsBitmap decoded;
    ASSERT_TRUE(DecodeWindowsBitmap(file, decoded));
    std::vector<TColor32> filePixels(decoded.pixels.size());
    for (size_t i = 0; i < filePixels.size(); ++i)
        filePixels[i] = decoded.pixels[i] == 0 ? 0 : (decoded.pixels[i] | kBlack);
    sources.push_back({"sparse run-length file", fromFile, w, h, filePixels});
    for (TColor32 key : {kBlack, TColor32{0}, kRed}) {
        for (Turn turn :
             {Turn{false, false}, Turn{true, false}, Turn{false, true}, Turn{true, true}}) {
            for (Source& s : sources) {
                TKVBitmap p(s.picture);
                p.Transparent = true;
                p.TransparentColor = key;
                if (turn.mirror) p.MirrorHorizontal();
                if (turn.flip) p.FlipVertical();
                ExpectAgreesWithFullPicture(p, TurnedPixels(s.pixels, s.w, s.h, turn),
                                            s.name + " key " + std::to_string(key) + " mirror " +
                                                std::to_string(turn.mirror) + " flip " +
                                                std::to_string(turn.flip));
            }
        }
    }
}

TEST(DeclaredSize, HugeDeclaredPicturesCostWhatTheirDataHolds) {
    const uint16_t side = 8192;
    const std::vector<TColor32> fourPixels = {kRed, kBlack, kGreen, kRed};
    struct Case {
        const char* name;
        TKVBitmap picture;
        uint32_t heldRows;
        size_t spansKeyBlack;  // spans when black is the background colour
        ShapePoint backgroundKey0;
    };
    TKVBitmap endOnly;
    Bytes endCodes = {0, 1};
    Bytes endFile = Rle8File(side, side, endCodes);
    ASSERT_TRUE(endOnly.LoadFromBitmapFile(endFile.data(), endFile.size(), false));
    std::vector<Case> cases;
    // Row 0: red, black, green, red, then transparent black to the edge (2
    // runs); every other row is transparent black, one full-width run each.
    cases.push_back({"4 packed pixels",
                     LoadBlock(ShortPackedBlock(side, side, fourPixels)),
                     1,
                     2 + (side - 1),
                     {4, 0}});
    cases.push_back({"run-length end code only", endOnly, 0, side, {0, 0}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.picture.HasPixels());
        EXPECT_EQ(c.picture.HeldRows(), c.heldRows);
        c.picture.Transparent = true;
        c.picture.TransparentColor = kBlack;
        TKVBitmap mirrored(c.picture);
        mirrored.MirrorHorizontal();
        for (TKVBitmap* p : {&c.picture, &mirrored}) {
            MemoryStream spans;
            p->ComputeShape(spans, false);
            EXPECT_EQ(spans.Size() / 6, c.spansKeyBlack);
            EXPECT_FALSE(p->HasPixels());
            TBitmap32 shown;
            p->DrawClipped(shown, 64, 64);
            EXPECT_EQ(shown.Width(), 64);
            EXPECT_EQ(shown.Height(), 64);
        }
        // Key 0: the first missing pixel is the first background pixel.
        c.picture.TransparentColor = 0;
        EXPECT_EQ(c.picture.FindTransparentPixel(), c.backgroundKey0);
    }
}

TEST(DeclaredSize, RunLengthFileAllocatesOnlyTheRowsItsCodesDefine) {
    // 8192 x 8192 declared: one run of 3 pixels on the bottom row.
    Bytes codes = {3, 1, 0, 1};
    Bytes file = Rle8File(8192, 8192, codes);
    WindowsBitmap band;
    int firstRow = -1;
    ASSERT_TRUE(DecodeWindowsBitmapBand(file.data(), file.size(), band, firstRow));
    EXPECT_EQ(band.width, 8192);
    EXPECT_EQ(band.height, 8192);
    EXPECT_EQ(firstRow, 8191);
    ASSERT_EQ(band.pixels.size(), 8192u);
    EXPECT_EQ(band.pixels[0], 0xff00ff00u);
    EXPECT_EQ(band.pixels[3], 0u);

    Bytes nothing = Rle8File(8192, 8192, {0, 1});
    ASSERT_TRUE(DecodeWindowsBitmapBand(nothing.data(), nothing.size(), band, firstRow));
    EXPECT_TRUE(band.pixels.empty());
}

TEST(DeclaredSize, EmptyPictureReadsAsNothing) {
    TKVBitmap empty = LoadBlock(ShortPackedBlock(0, 0, {}));
    std::vector<TColor32> pixels;
    empty.ReadPixels(pixels);
    EXPECT_TRUE(pixels.empty());
    EXPECT_EQ(empty.HeldRows(), 0u);
    TBitmap32 shown;
    empty.DrawClipped(shown, 64, 64);
    EXPECT_TRUE(shown.Empty());
}
