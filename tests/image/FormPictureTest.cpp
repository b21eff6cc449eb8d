/*
 * Tests the GIF and JPEG decoders against inputs whose bytes are fully known. GifBuilder writes a
 * GIF89a stream in order. The constructor emits the header and a 256-entry global colour table,
 * Loop optionally adds the loop-count extension, and each Add appends one image with its graphic
 * control block and LZW data. Finish returns a copy with the trailer byte. The GIF tests cover
 * frame composition by disposal, interlaced rows, damaged input and the frame memory budget; the
 * JPEG tests round-trip EncodeJpeg and feed it damaged streams.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/GifPicture.h"
#include "image/JpegPicture.h"

namespace vz {
namespace {

// --- a small GIF writer: 256-colour tables and 9-bit codes, with a clear
// code often enough that the code width never grows.

constexpr int kMinCodeSize = 8;
constexpr int kClear = 256;
constexpr int kEnd = 257;
// After a clear the decoder adds one table entry per code, so 200 codes take the next free code
// from 258 to at most 457, below the 512 at which codes would need 10 bits.
constexpr int kCodesPerClear = 200;

// One image on the logical screen: its position and size, width × height palette indices row by
// row, a delay in hundredths of a second, the disposal method, and a transparent index (-1 for
// none).
struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;
    int delayCs = 0;
    int disposal = 0;
    int transparent = -1;
    bool interlaced = false;
};

class GifBuilder {
public:
    // Palettes shorter than 256 are padded with 0, and each ARGB entry is written as red, green
    // and blue bytes with its alpha dropped.
    GifBuilder(int width, int height, std::vector<uint32_t> palette) {
        Put("GIF89a");
        Put16(width);
        Put16(height);
        bytes_.push_back(0xF7);  // global table of 256 colours
        // Background colour index 0, then no pixel aspect ratio.
        bytes_.push_back(0);
        bytes_.push_back(0);
        palette.resize(256, 0);
        for (uint32_t c : palette) {
            bytes_.push_back(uint8_t(c >> 16));
            bytes_.push_back(uint8_t(c >> 8));
            bytes_.push_back(uint8_t(c));
        }
    }
    // Appends the looping application extension with a 16-bit count; a count of 0 reads back as
    // loops == 0 in the first test.
    void Loop(int count) {
        Put("\x21\xFF\x0BNETSCAPE2.0\x03\x01");
        Put16(count);
        bytes_.push_back(0);
    }
    void Add(const GifImage& img) {
        Put("\x21\xF9\x04");
        // Graphic control packed field: disposal in bits 2 to 4, transparency flag in bit 0;
        // disposal 2 with a transparent index gives (2 << 2) | 1 = 9.
        bytes_.push_back(uint8_t((img.disposal << 2) | (img.transparent >= 0 ? 1 : 0)));
        Put16(img.delayCs);
        bytes_.push_back(uint8_t(img.transparent >= 0 ? img.transparent : 0));
        bytes_.push_back(0);
        // Image descriptor: separator, position, size, then a flags byte where 0x40 marks
        // interlaced rows, followed by the LZW minimum code size.
        bytes_.push_back(0x2C);
        Put16(img.left);
        Put16(img.top);
        Put16(img.width);
        Put16(img.height);
        bytes_.push_back(img.interlaced ? 0x40 : 0);
        bytes_.push_back(kMinCodeSize);
        std::vector<uint8_t> stored = img.indices;
        // Interlaced rows are stored in four passes: every 8th row from 0, every 8th from 4, every
        // 4th from 2, every 2nd from 1; for 9 rows that is 0, 8, 4, 2, 6, 1, 3, 5, 7.
        if (img.interlaced) {
            stored.clear();
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < img.height; y += step[p])
                    stored.insert(stored.end(), img.indices.begin() + y * img.width,
                                  img.indices.begin() + (y + 1) * img.width);
        }
        std::vector<uint8_t> data;
        uint32_t acc = 0;
        int bits = 0;
        // Appends one 9-bit code, least significant bit first: the opening clear code 256 emits
        // byte 0x00 and leaves bit 1 in acc, and a following literal 0 emits 0x01 with two bits
        // still pending.
        auto code = [&](int c) {
            acc |= uint32_t(c) << bits;
            bits += kMinCodeSize + 1;
            while (bits >= 8) {
                data.push_back(uint8_t(acc));
                acc >>= 8;
                bits -= 8;
            }
        };
        // Every pixel goes out as a literal code, with a clear code before pixels 0, 200, 400 and
        // so on.
        for (size_t i = 0; i < stored.size(); ++i) {
            if (i % kCodesPerClear == 0) code(kClear);
            code(stored[i]);
        }
        code(kEnd);
        // Flushes the last partial byte; its unused high bits are zero.
        if (bits) data.push_back(uint8_t(acc));
        // Cuts the code bytes into sub-blocks of at most 255, each led by its length; the zero
        // byte after the loop ends the image data.
        for (size_t i = 0; i < data.size(); i += 255) {
            size_t n = std::min<size_t>(255, data.size() - i);
            bytes_.push_back(uint8_t(n));
            bytes_.insert(bytes_.end(), data.begin() + long(i), data.begin() + long(i + n));
        }
        bytes_.push_back(0);
    }
    // The trailer goes on a copy, so bytes_ never holds it and further Add calls would still land
    // before it.
    Bytes Finish() {
        Bytes out = bytes_;
        out.push_back(0x3B);
        return out;
    }

private:
    void Put(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    // Little-endian, as GIF stores every size, position and delay.
    void Put16(int v) {
        bytes_.push_back(uint8_t(v));
        bytes_.push_back(uint8_t(v >> 8));
    }
    Bytes bytes_;
};

// Palette colours come back opaque (alpha 0xFF); pixels nothing has painted read as 0.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

// Screen 3 × 2. Frame 1 paints all red and is kept; frame 2 puts green at (1, 1) and leaves (2, 1)
// transparent over red; its disposal 2 clears (1, 1) and (2, 1) to 0 before frame 3 paints blue at
// (2, 0).
TEST(GifPicture, FramesAreComposedByTheirDisposalAndKeepDelaysAndLoops) {
    GifBuilder gif(3, 2, {kRed, kGreen, kBlue});
    gif.Loop(0);
    GifImage full{0, 0, 3, 2, {0, 0, 0, 0, 0, 0}};
    full.delayCs = 5;
    full.disposal = 1;  // keep
    gif.Add(full);
    GifImage patch{1, 1, 2, 1, {1, 7}};
    patch.transparent = 7;  // the second pixel lets the red through
    patch.delayCs = 0;
    patch.disposal = 2;  // back to the background afterwards
    gif.Add(patch);
    gif.Add({2, 0, 1, 1, {2}});
    GifPicture out;
    ASSERT_TRUE(DecodeGif(gif.Finish(), out));
    ASSERT_EQ(out.frames.size(), 3u);
    EXPECT_EQ(out.loops, 0);
    // 5 hundredths of a second become 50 ms; the delay of 0 is raised to kMinGifDelayMs.
    EXPECT_EQ(out.frames[0].delayMs, 50);
    EXPECT_EQ(out.frames[1].delayMs, kMinGifDelayMs);
    EXPECT_EQ(out.First().pixels, (std::vector<uint32_t>(6, kRed)));
    EXPECT_EQ(out.frames[1].bitmap.pixels, (std::vector<uint32_t>{kRed, kRed, kRed, kRed, kGreen, kRed}));
    // The patch's rectangle went back to transparent before the last frame.
    EXPECT_EQ(out.frames[2].bitmap.pixels, (std::vector<uint32_t>{kRed, kRed, kBlue, kRed, 0, 0}));
}

// A 1 × 9 column of red, green, blue repeating; rows left in the stored order 0, 8, 4, 2, ...
// would break the y % 3 pattern.
TEST(GifPicture, InterlacedRowsLandInPlace) {
    const int h = 9;
    GifImage img{0, 0, 1, h, {}};
    for (int y = 0; y < h; ++y) img.indices.push_back(uint8_t(y % 3));
    img.interlaced = true;
    GifBuilder gif(1, h, {kRed, kGreen, kBlue});
    gif.Add(img);
    GifPicture out;
    ASSERT_TRUE(DecodeGif(gif.Finish(), out));
    for (int y = 0; y < h; ++y) EXPECT_EQ(out.First().pixels[size_t(y)], (std::vector<uint32_t>{kRed, kGreen, kBlue})[y % 3]);
}

TEST(GifPicture, BadInputGivesNoPictureOrKeepsTheFramesBeforeTheFault) {
    GifBuilder two(2, 1, {kRed, kGreen});
    two.Add({0, 0, 2, 1, {0, 1}});
    two.Add({0, 0, 2, 1, {1, 0}});
    Bytes whole = two.Finish();
    GifPicture out;

    // The second frame's data is 5 code bytes in one sub-block, so dropping 8 bytes removes the
    // trailer, the block terminator, those 5 bytes and their length byte, ending the stream right
    // after that frame's code size byte.
    Bytes cut(whole.begin(), whole.end() - 8);  // the second frame breaks off
    ASSERT_TRUE(DecodeGif(cut, out));
    EXPECT_EQ(out.frames.size(), 1u);

    struct Case {
        const char* what;
        Bytes data;
    };
    Bytes huge = whole;
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // a 65535 x 65535 screen
    // 13 bytes of signature and screen descriptor plus the 768-byte colour table (256 × 3), then
    // the trailer with no image.
    Bytes noFrame(whole.begin(), whole.begin() + 13 + 768);
    noFrame.push_back(0x3B);
    const Case cases[] = {
        {"empty", {}},
        {"not a gif", {'P', 'N', 'G', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"header only", Bytes(whole.begin(), whole.begin() + 10)},
        {"screen too large", huge},
        {"no frame", noFrame},
    };
    // out still holds the frame from the cut stream when the first case runs, so Empty() also
    // checks that a failed decode drops earlier frames.
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeGif(c.data, out)) << c.what;
        EXPECT_TRUE(out.Empty()) << c.what;
    }
}

TEST(GifPicture, LongAnimationsAreCutAtTheMemoryBudget) {
    // 2048 x 2048 frames: four of them fill the 16 Mi-pixel budget.
    GifBuilder gif(2048, 2048, {kRed});
    // Each image is 1 × 1, yet each frame is composed at the full 2048 × 2048 screen (4 Mi
    // pixels), so decoding stops after the fourth frame and still succeeds.
    for (int i = 0; i < 6; ++i) gif.Add({0, 0, 1, 1, {0}});
    GifPicture out;
    ASSERT_TRUE(DecodeGif(gif.Finish(), out));
    EXPECT_EQ(out.frames.size(), 4u);
}

TEST(JpegPicture, RoundTripKeepsSizeAndApproximateColours) {
    WindowsBitmap bmp;
    bmp.width = 16;
    bmp.height = 8;
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x) bmp.pixels.push_back(x < 8 ? 0xFFC03020u : 0xFF2040E0u);
    // Left half 0xC03020, right half 0x2040E0, at quality 95.
    Bytes jpeg = EncodeJpeg(bmp, 95);
    ASSERT_FALSE(jpeg.empty());
    WindowsBitmap back;
    ASSERT_TRUE(DecodeJpeg(jpeg, back));
    EXPECT_EQ(back.width, 16);
    EXPECT_EQ(back.height, 8);
    // Each of blue, green and red may differ by up to 24, and the decoded pixel must be opaque.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 24) return false;
        return (a >> 24) == 0xFF;
    };
    // (2, 2) and (13, 5) lie inside each half, away from the colour change at x = 8.
    EXPECT_TRUE(near(back.pixels[size_t(2 * 16 + 2)], 0xFFC03020u)) << std::hex << back.pixels[2 * 16 + 2];
    EXPECT_TRUE(near(back.pixels[size_t(5 * 16 + 13)], 0xFF2040E0u)) << std::hex << back.pixels[5 * 16 + 13];
}

TEST(JpegPicture, UndecodableOrOversizedDataGivesNoPicture) {
    WindowsBitmap bmp;
    bmp.width = 8;
    bmp.height = 8;
    bmp.pixels.assign(64, 0xFF808080u);
    Bytes good = EncodeJpeg(bmp);
    Bytes huge = good;
    // The frame header's height and width (after FF C0, length, precision).
    for (size_t i = 0; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = huge[i + 6] = huge[i + 7] = huge[i + 8] = 0xFF;
            break;
        }
    }
    // The start-of-image marker FF D8 followed by nothing but 0xFF bytes.
    Bytes garbage(good.size(), 0xFF);
    garbage[0] = 0xFF;
    garbage[1] = 0xD8;
    WindowsBitmap out;
    // Nothing, a marker alone, the 0xFF run, a frame header claiming 65535 × 65535, and the first
    // 20 bytes of a valid file.
    for (const Bytes& data : {Bytes{}, Bytes{0xFF, 0xD8}, garbage, huge, Bytes(good.begin(), good.begin() + 20)}) {
        EXPECT_FALSE(DecodeJpeg(data, out));
        EXPECT_TRUE(out.Empty());
    }
}

}  // namespace
}  // namespace vz
