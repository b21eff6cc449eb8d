// PNG reading in every colour type the manifest may hand us, and the shared
// GIF palette.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "GifWriter.h"
#include "PngImage.h"

namespace {

namespace fs = std::filesystem;

// A minimal PNG encoder for the colour types zpf::WritePng does not make.
std::string PngFile(uint32_t w, uint32_t h, uint8_t depth, uint8_t colourType,
                    const std::string& rows, const std::string& extraChunks = "") {
    // Big-endian 32-bit encoding, as PNG stores lengths, sizes and CRCs; for example 0x01020304
    // becomes the bytes 01 02 03 04.
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    // A chunk is its data length, then the type and data, then a CRC-32 computed over type plus
    // data only, so the length field lies outside the checksum.
    auto chunk = [&](const std::string& kind, const std::string& data) {
        std::string body = kind + data;
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
        return be32(uint32_t(data.size())) + body + be32(uint32_t(crc));
    };
    // IHDR data is 13 bytes: width, height, bit depth and colour type, then the compression,
    // filter and interlace methods all zero, so rows are read as one non-interlaced pass.
    std::string ihdr = be32(w) + be32(h) + char(depth) + char(colourType) + '\0' + '\0' + '\0';
    // Each scanline in rows must already start with its filter byte; compress wraps them in the
    // zlib stream IDAT expects, and the compressBound-sized buffer is then cut to the length
    // compress reports.
    uLongf size = compressBound(uLong(rows.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()));
    packed.resize(size);
    // Extra chunks such as PLTE and tRNS go between IHDR and IDAT, where the PNG rules require
    // them.
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + extraChunks +
           chunk("IDAT", packed) + chunk("IEND", "");
}

// Builds one chunk the same way as the lambda inside PngFile, for tests that pass ready-made
// chunks in extraChunks.
std::string Chunk(const std::string& kind, const std::string& data) {
    auto be32 = [](uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    };
    std::string body = kind + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    return be32(uint32_t(data.size())) + body + be32(uint32_t(crc));
}

class PngFiles : public ::testing::Test {
protected:
    // The process id and case name keep concurrent test runs apart; every path is recorded so
    // TearDown deletes it.
    std::string Write(const std::string& name, const std::string& bytes) {
        fs::path p = fs::temp_directory_path() / ("vz_png_" + std::to_string(::getpid()) + name);
        std::ofstream(p, std::ios::binary) << bytes;
        files_.push_back(p);
        return p.string();
    }
    void TearDown() override {
        for (const auto& f : files_) fs::remove(f);
    }
    std::vector<fs::path> files_;
};

TEST_F(PngFiles, EveryColourTypeBecomesArgb) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<uint32_t> expected;
    };
    // A filter byte of 0, then grey samples 00, 80 and ff, which become opaque ARGB with the grey
    // copied into red, green and blue.
    const std::string grey = std::string("\0\x00\x80\xff", 4);
    // The second byte of each grey-alpha pair goes to the top of the pixel, so the pair 20, 7f
    // reads as 0x7f202020.
    const std::string greyAlpha = std::string("\0", 1) + std::string("\x10\x00\x20\x7f\x30\xff", 6);
    const std::string palette = std::string("\0", 1) + std::string("\x00\x01\x02", 3);
    // Entries 0, 1 and 2 are red, green and blue. tRNS gives alpha only for entries 0 and 1, so by
    // the PNG rules entry 2 stays opaque.
    const std::string plte = Chunk("PLTE", std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9));
    const std::string trns = Chunk("tRNS", std::string("\x00\xff", 2));  // entry 0 clear
    // One pixel of three 16-bit samples ab cd; the expected 0xffababab shows that only the high
    // byte of each sample is kept.
    std::string rgb16(1, '\0');
    for (int i = 0; i < 3; ++i) rgb16 += std::string("\xab\xcd", 2);
    const Case cases[] = {
        {"grey", PngFile(3, 1, 8, 0, grey), {0xff000000, 0xff808080, 0xffffffff}},
        {"grey with alpha", PngFile(3, 1, 8, 4, greyAlpha), {0x00101010, 0x7f202020, 0xff303030}},
        {"palette with transparency",
         PngFile(3, 1, 8, 3, palette, plte + trns),
         {0x00ff0000, 0xff00ff00, 0xff0000ff}},
        {"16-bit rgb", PngFile(1, 1, 16, 2, rgb16), {0xffababab}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zpf::RgbaImage image = zpf::ReadPng(Write(c.name, c.file));
        EXPECT_EQ(image.pixels, c.expected);
    }
}

TEST_F(PngFiles, WrittenPicturesReadBackExactly) {
    zpf::RgbaImage image;
    image.width = 3;
    image.height = 2;
    // Alphas 0x00, 0x80, 0x01 and 0x7f check that partial transparency survives the round trip
    // exactly, as well as fully clear and opaque pixels.
    image.pixels = {0x00000000, 0x80ff0000, 0xff00ff00, 0x01020304, 0xfffefdfc, 0x7f7f7f7f};
    // Writing an empty file registers the path for cleanup; WritePng then overwrites it.
    std::string path = Write("roundtrip.png", "");
    zpf::WritePng(path, image);
    zpf::RgbaImage back = zpf::ReadPng(path);
    EXPECT_EQ(back.width, 3u);
    EXPECT_EQ(back.height, 2u);
    EXPECT_EQ(back.pixels, image.pixels);
}

TEST_F(PngFiles, DamagedAndForeignFilesAreRefused) {
    std::string good = PngFile(2, 2, 8, 0, std::string("\0\1\2\0\3\4", 6));
    // Dropping 20 bytes removes the 12-byte IEND chunk and the last 8 bytes of the IDAT chunk.
    std::string truncated = good.substr(0, good.size() - 20);
    std::string badCrc = good;
    // Byte 30 lies in the IHDR CRC: 8 signature bytes, then length 4, type 4 and data 13 put that
    // CRC at bytes 29 to 32, so the checksum no longer matches.
    badCrc[30] ^= 0x55;
    // Each reason only has to appear somewhere in the error text. The 5000-pixel row is 5001
    // bytes: the filter byte plus one grey sample per pixel.
    const std::pair<const char*, std::string> cases[] = {
        {"not a PNG file", "GIF89a...."},
        {"cannot decode it", truncated},
        {"cannot decode it", badCrc},
        {"the picture is 5000x1 pixels; frames may be at most 4096",
         PngFile(5000, 1, 8, 0, std::string(5001, '\0'))},
    };
    for (const auto& [reason, bytes] : cases) {
        SCOPED_TRACE(reason);
        try {
            zpf::ReadPng(Write("bad.png", bytes));
            ADD_FAILURE() << "read a bad file";
        } catch (const zpf::EPngError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
    // A path that cannot be opened also ends in EPngError, not some other exception type.
    EXPECT_THROW(zpf::ReadPng("/no/such/picture.png"), zpf::EPngError);
}

TEST(GifPalette, FewColoursAreKeptExactlyAndManyAreReduced) {
    zpf::GifFrame few;
    few.image.width = 3;
    few.image.height = 1;
    few.image.pixels = {0xff112233, 0x00445566, 0xff778899};  // the clear one takes no entry
    // The palette holds RGB without the alpha byte, so 0xff112233 appears as 0x112233.
    EXPECT_EQ(zpf::BuildPalette({few}, 255), (std::vector<uint32_t>{0x112233, 0x778899}));

    // A smooth ramp of 4096 colours reduces to 255 entries, each pixel then
    // lying close to one of them.
    zpf::GifFrame many;
    many.image.width = 64;
    many.image.height = 64;
    for (uint32_t i = 0; i < 4096; ++i)
        many.image.pixels.push_back(0xff000000 | (i & 63) << 18 | (i >> 6) << 10 | 0x40);
    std::vector<uint32_t> palette = zpf::BuildPalette({many}, 255);
    EXPECT_EQ(palette.size(), 255u);
    int worst = 0;
    for (uint32_t p : many.image.pixels) {
        int best = 1 << 30;
        for (uint32_t q : palette) {
            int d = 0;
            // Squared distance over red, green and blue only; alpha plays no part.
            for (int s : {16, 8, 0}) {
                int diff = int((p >> s) & 255) - int((q >> s) & 255);
                d += diff * diff;
            }
            best = std::min(best, d);
        }
        worst = std::max(worst, best);
    }
    EXPECT_LE(worst, 3 * 16 * 16);  // within 16 levels per channel
}

}  // namespace
