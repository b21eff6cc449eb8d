/*
 * Tests DecodeWindowsBitmap, EncodeWindowsBitmap and loading a deflated bitmap file into a
 * TKVBitmap. BmpSpec describes a file, Build writes it byte for byte, and Decode decodes it,
 * checking the size on success and an empty result on failure. Pixels are 0xAARRGGBB: the decoder
 * gives alpha 0xff to every pixel it writes, and a pixel it never reaches stays 0 (U). The cases
 * cover every depth and compression, run-length skips and early ends, out-of-range palette
 * indices, rejected headers and the writer's round trip.
 */
#include <gtest/gtest.h>

#include "image/WindowsBitmap.h"
#include "image/kvBitmap.h"
#include "data/Deflate.h"

using namespace vz;

namespace {

// A bitmap file put together field by field, so each test states exactly the
// bytes it feeds the decoder.
struct BmpSpec {
    int32_t width = 3;
    int32_t height = 2;  // negative: top-down
    uint16_t bpp = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> masks;  // written after a 40-byte header
    bool coreHeader = false;      // 12-byte header, 3-byte palette entries
    Bytes bits;
    // A value of 0 or more replaces the pixel offset Build computes; -1 keeps the computed one.
    int64_t offBitsOverride = -1;
};

// The info header, masks and palette go into h first, so the 14-byte file header can state the
// total size and a default offset of 14 + h.Size(), just past the palette.
Bytes Build(const BmpSpec& b) {
    MemoryStream h;
    if (b.coreHeader) {
        WriteInt32(h, 12);
        WriteInt16(h, static_cast<int16_t>(b.width));
        WriteInt16(h, static_cast<int16_t>(b.height));
        WriteInt16(h, 1);
        WriteInt16(h, static_cast<int16_t>(b.bpp));
    } else {
        WriteInt32(h, 40);
        WriteInt32(h, b.width);
        WriteInt32(h, b.height);
        WriteInt16(h, 1);
        WriteInt16(h, static_cast<int16_t>(b.bpp));
        WriteInt32(h, static_cast<int32_t>(b.compression));
        // Image size field: the length of the pixel bytes actually given.
        WriteInt32(h, static_cast<int32_t>(b.bits.size()));
        WriteInt32(h, 0);
        WriteInt32(h, 0);
        WriteInt32(h, static_cast<int32_t>(b.colorsUsed));
        WriteInt32(h, 0);
        for (uint32_t m : b.masks) WriteInt32(h, static_cast<int32_t>(m));
    }
    // Entries go out blue, green, red, with a fourth zero byte only after the 40-byte header.
    for (uint32_t c : b.palette) {
        WriteByte(h, c & 0xff);
        WriteByte(h, (c >> 8) & 0xff);
        WriteByte(h, (c >> 16) & 0xff);
        if (!b.coreHeader) WriteByte(h, 0);
    }
    MemoryStream f;
    size_t off = b.offBitsOverride >= 0 ? static_cast<size_t>(b.offBitsOverride) : 14 + h.Size();
    WriteByte(f, 'B');
    WriteByte(f, 'M');
    // The stated file size ignores offBitsOverride.
    WriteInt32(f, static_cast<int32_t>(14 + h.Size() + b.bits.size()));
    WriteInt32(f, 0);
    WriteInt32(f, static_cast<int32_t>(off));
    f.Write(h.Data().data(), h.Size());
    f.Write(b.bits.data(), b.bits.size());
    return f.TakeData();
}

// Returned pixels are top row first, whatever order the file stores its rows in.
std::vector<uint32_t> Decode(const BmpSpec& b, bool expectOk = true) {
    WindowsBitmap out;
    EXPECT_EQ(DecodeWindowsBitmap(Build(b), out), expectOk);
    if (expectOk) {
        EXPECT_EQ(out.width, std::abs(b.width));
        EXPECT_EQ(out.height, std::abs(b.height));
    } else {
        EXPECT_TRUE(out.Empty());
    }
    return out.pixels;
}

constexpr uint32_t K = 0xff000000;  // black
constexpr uint32_t W = 0xffffffff;  // white
constexpr uint32_t R = 0xffff0000;
constexpr uint32_t G = 0xff00ff00;
constexpr uint32_t U = 0;  // undefined pixel

}  // namespace

// Every depth stores the same 3 x 2 picture: top row R G W, bottom row K W R.
TEST(WindowsBitmap, EveryDepthDecodesTheSamePicture) {
    const std::vector<uint32_t> expected = {R, G, W, K, W, R};
    const std::vector<uint32_t> pal = {0x000000, 0xffffff, 0xff0000, 0x00ff00};
    struct Case {
        const char* name;
        BmpSpec layout;
    };
    // Worked bytes: at 4 bpp 0x01, 0x20 holds indices 0, 1, 2, high nibble first; at 5-5-5 the
    // little-endian words 0x7c00, 0x03e0 and 0x7fff are red, green and white; a 24-bit row is 9
    // blue-green-red bytes padded to 12; with the 32-bit masks each pixel's first byte is red; in
    // RLE4 the two absolute bytes are already an even count, so no pad follows.
    const Case cases[] = {
        // Rows bottom-up, each padded to 4 bytes.
        {"4 bpp", {3, 2, 4, 0, pal, 0, {}, false, {0x01, 0x20, 0, 0, 0x23, 0x10, 0, 0}}},
        {"8 bpp", {3, 2, 8, 0, pal, 0, {}, false, {0, 1, 2, 0, 2, 3, 1, 0}}},
        {"8 bpp core header", {3, 2, 8, 0, pal, 0, {}, true, {0, 1, 2, 0, 2, 3, 1, 0}}},
        {"16 bpp 5-5-5",
         {3,
          2,
          16,
          0,
          {},
          0,
          {},
          false,
          {0x00, 0x00, 0xff, 0x7f, 0x00, 0x7c, 0, 0, 0x00, 0x7c, 0xe0, 0x03, 0xff, 0x7f, 0, 0}}},
        {"16 bpp 5-6-5 masks",
         {3,
          2,
          16,
          3,
          {},
          0,
          {0xf800, 0x07e0, 0x001f},
          false,
          {0x00, 0x00, 0xff, 0xff, 0x00, 0xf8, 0, 0, 0x00, 0xf8, 0xe0, 0x07, 0xff, 0xff, 0, 0}}},
        {"24 bpp",
         {3, 2, 24, 0, {}, 0, {}, false, {0, 0, 0,   255, 255, 255, 0,   0,   255, 0, 0, 0,
                                          0, 0, 255, 0,   255, 0,   255, 255, 255, 0, 0, 0}}},
        {"24 bpp top-down",
         {3, -2, 24, 0, {}, 0, {}, false, {0, 0, 255, 0,   255, 0,   255, 255, 255, 0, 0, 0,
                                           0, 0, 0,   255, 255, 255, 0,   0,   255, 0, 0, 0}}},
        {"32 bpp (fourth byte ignored)",
         {3, 2, 32, 0, {}, 0, {}, false, {0, 0, 0,   9, 255, 255, 255, 9, 0,   0,   255, 9,
                                          0, 0, 255, 9, 0,   255, 0,   9, 255, 255, 255, 9}}},
        {"32 bpp masks",
         {3, 2, 32, 3, {}, 0, {0x000000ff, 0x0000ff00, 0x00ff0000}, false, {0,   0,   0,   0,   255,
                                                                            255, 255, 0,   255, 0,
                                                                            0,   0,   255, 0,   0,
                                                                            0,   0,   255, 0,   0,
                                                                            255, 255, 255, 0}}},
        // RLE8: bottom row as a run of one 0, then absolute 1 2... no: bottom
        // row K W R = indices 0 1 2 as an absolute block (padded), end of line;
        // top row R G W = run of one 2, run of one 3, run of one 1; end of picture.
        {"RLE8", {3, 2, 8, 1, pal, 0, {}, false, {0, 3, 0, 1, 2, 0, 0, 0, 1, 2, 1, 3, 1, 1, 0, 1}}},
        // RLE4: bottom row absolute 3 nibbles 0 1 2; top row run of 2 nibbles
        // alternating 2 3, then a run of one 1.
        {"RLE4", {3, 2, 4, 2, pal, 0, {}, false, {0, 3, 0x01, 0x20, 0, 0, 2, 0x23, 1, 0x10, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.layout), expected);
    }
    // 1 bpp: top row 1 0 1, bottom row 0 1 1.
    BmpSpec mono{3, 2, 1, 0, {0x000000, 0xffffff}, 0, {}, false, {0x60, 0, 0, 0, 0xa0, 0, 0, 0}};
    // Bits run from the top of each byte: 0x60 is 0110 and gives K W W for the bottom row, 0xa0
    // gives W K W for the top row.
    EXPECT_EQ(Decode(mono), (std::vector<uint32_t>{W, K, W, K, W, W}));
}

TEST(WindowsBitmap, RunLengthDeltasAndEarlyEndsLeavePixelsUndefined) {
    const std::vector<uint32_t> pal = {0x000000, 0xffffff};
    // 4 x 3, bottom-up: bottom row one white then end of line; delta (2, 1)
    // skips to the top row's third column; a run of 5 whites clips at the edge.
    BmpSpec layout{4, 3, 8, 1, pal, 0, {}, false, {1, 1, 0, 0, 0, 2, 2, 1, 5, 1, 0, 1}};
    // Bytes: a run of one index 1; end of line (0, 0); delta (0, 2, 2, 1); a run of five index 1
    // of which only x = 2 and 3 fit; end of picture (0, 1).
    EXPECT_EQ(Decode(layout), (std::vector<uint32_t>{U, U, W, W,  //
                                                   U, U, U, U,  //
                                                   W, U, U, U}));
    // A stream that simply stops, and an absolute block cut short.
    layout.bits = {2, 1};
    // A run of two whites on the bottom row, then no end marker.
    EXPECT_EQ(Decode(layout), (std::vector<uint32_t>{U, U, U, U, U, U, U, U, W, W, U, U}));
    layout.bits = {0, 4, 1, 0};
    // An absolute block of four indices with only 1 and 0 present.
    EXPECT_EQ(Decode(layout), (std::vector<uint32_t>{U, U, U, U, U, U, U, U, W, K, U, U}));
}

TEST(WindowsBitmap, IndicesPastThePaletteAreUndefined) {
    // Two colours declared, 4-bit indices 0, 1, 5.
    BmpSpec layout{3, 1, 4, 0, {0xff0000, 0x00ff00}, 2, {}, false, {0x01, 0x50, 0, 0}};
    // Index 5 lies past the two declared colours.
    EXPECT_EQ(Decode(layout), (std::vector<uint32_t>{R, G, U}));
    layout.compression = 2;
    // An RLE4 run of three nibbles alternating 1 and 5, so the third pixel takes index 1 again.
    layout.bits = {3, 0x15, 0, 1};
    EXPECT_EQ(Decode(layout), (std::vector<uint32_t>{G, U, G}));
}

TEST(WindowsBitmap, UnreadableFilesAreEmpty) {
    // 2 × 1 at 24 bpp: 6 pixel bytes plus 2 padding bytes make the one 8-byte row.
    const BmpSpec good{2, 1, 24, 0, {}, 0, {}, false, {1, 2, 3, 4, 5, 6, 0, 0}};
    ASSERT_EQ(Decode(good).size(), 2u);
    struct Case {
        const char* name;
        BmpSpec layout;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change) {
        BmpSpec s = good;
        change(s);
        cases.push_back({name, s});
    };
    // Even a missing padding byte on the last row makes the file unreadable.
    add("pixel rows cut short", [](BmpSpec& s) { s.bits.resize(7); });
    add("offset past the end", [](BmpSpec& s) { s.offBitsOverride = 1000; });
    // The file is 14 + 40 + 8 = 62 bytes, so offset 60 leaves 2 of the 8 row bytes.
    add("offset pushes the rows past the end", [](BmpSpec& s) { s.offBitsOverride = 60; });
    add("zero width", [](BmpSpec& s) { s.width = 0; });
    add("zero height", [](BmpSpec& s) { s.height = 0; });
    add("negative width", [](BmpSpec& s) { s.width = -2; });
    add("width beyond 16 bits", [](BmpSpec& s) { s.width = 70000; });
    add("unknown depth", [](BmpSpec& s) { s.bpp = 3; });
    add("unknown compression", [](BmpSpec& s) { s.compression = 4; });
    add("run-length on a 24-bit picture", [](BmpSpec& s) { s.compression = 1; });
    add("palette count past 256", [](BmpSpec& s) {
        s.bpp = 8;
        s.colorsUsed = 100000;
    });
    // 200 entries need 800 palette bytes the file does not have.
    add("palette longer than the file", [](BmpSpec& s) {
        s.bpp = 8;
        s.colorsUsed = 200;
    });
    // Bit-field compression with no mask words and nothing after the header to read them from.
    add("masks missing", [](BmpSpec& s) {
        s.bpp = 16;
        s.compression = 3;
        s.bits.clear();
    });
    // 60000 × 60000 is 3.6 billion pixels; it is refused even though the run-length data is only
    // an end-of-picture marker.
    add("picture too large to hold", [](BmpSpec& s) {
        s.width = 60000;
        s.height = 60000;
        s.bpp = 8;
        s.compression = 1;
        s.palette = {0};
        s.bits = {0, 1};
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decode(c.layout, false);
    }
    WindowsBitmap out;
    Bytes file = Build(good);
    file[0] = 'X';
    EXPECT_FALSE(DecodeWindowsBitmap(file, out));
    file = Build(good);
    // Low byte of the header size: 40 becomes 255, reaching past the 62-byte file.
    file[14] = 0xff;  // header size past the file
    EXPECT_FALSE(DecodeWindowsBitmap(file, out));
    // Every prefix fails, including the one lacking only the last padding byte.
    for (size_t n = 0; n < Build(good).size(); ++n)
        EXPECT_FALSE(DecodeWindowsBitmap(Build(good).data(), n, out)) << n;
    EXPECT_FALSE(DecodeWindowsBitmap(nullptr, 0, out));
}

TEST(WindowsBitmap, WriterRoundTrips) {
    WindowsBitmap bmp;
    bmp.width = 3;
    bmp.height = 2;
    // The third pixel has alpha 0x80.
    bmp.pixels = {R, G, 0x80123456, K, W, 0xff010203};
    for (int bpp : {24, 32})
        for (bool topDown : {false, true}) {
            WindowsBitmap back;
            ASSERT_TRUE(DecodeWindowsBitmap(EncodeWindowsBitmap(bmp, bpp, topDown), back));
            // The decoder reports the depth the file was written with.
            EXPECT_EQ(back.bitsPerPixel, bpp);
            std::vector<uint32_t> expected = bmp.pixels;
            expected[2] = 0xff123456;  // the decoder marks every stored pixel defined
            EXPECT_EQ(back.pixels, expected) << bpp << topDown;
        }
}

TEST(WindowsBitmap, CompressedFileBecomesAFrameThatStaysSmall) {
    WindowsBitmap bmp;
    bmp.width = 4;
    bmp.height = 2;
    bmp.pixels = {G, G, R, G, G, R, R, G};
    // A 4 × 2 green and red picture written with the encoder's defaults, then deflated.
    Bytes file = EncodeWindowsBitmap(bmp);
    Bytes packed = CompressBuffer(file.data(), file.size(), CompressionLevel::Default);
    TKVBitmap frame;
    // With true the loader takes the deflated bytes.
    ASSERT_TRUE(frame.LoadFromBitmapFile(packed.data(), packed.size(), true));
    EXPECT_EQ(frame.Width(), 4);
    EXPECT_TRUE(frame.HasPixels());
    frame.Transparent = true;
    // Color32 turns Windows 0x0000ff00 into G, so green is the transparent key.
    frame.TransparentColor = Color32(0x0000ff00);
    MemoryStream spans;
    // Red sits at x = 2 in row 0 and x = 1..2 in row 1, so the first opaque pixel is (2, 0).
    EXPECT_EQ(frame.ComputeShape(spans, false), (ShapePoint{2, 0}));
    EXPECT_EQ(DecodeSpans(spans.Data()), (std::vector<ShapeSpan>{{2, 0, 3}, {1, 1, 3}}));
    // Shaping leaves the frame packed.
    EXPECT_TRUE(frame.IsPacked());
    TKVBitmap mirrored(frame);
    mirrored.MirrorHorizontal();
    std::vector<TColor32> px;
    mirrored.ReadPixels(px);
    EXPECT_EQ(px, (std::vector<TColor32>{G, R, G, G, G, R, R, G}));

    // Half the deflated bytes fail, and the failed load leaves the frame 0 wide.
    EXPECT_FALSE(frame.LoadFromBitmapFile(packed.data(), packed.size() / 2, true));
    EXPECT_EQ(frame.Width(), 0);
    EXPECT_FALSE(frame.LoadFromBitmapFile(file.data(), 20, false));
}
