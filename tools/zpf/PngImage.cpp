/*
 * Converts between PNG files and RgbaImage, whose pixels pack alpha in the top byte, then red,
 * green and blue. ReadPng checks the signature and the IHDR size itself, then decodes every
 * picture kind to 8-bit RGBA rows. libpng errors reach OnPngError, which stores the message in the
 * caller's string and jumps back to the setjmp in DecodeRows or EncodeRows. Those return false,
 * and the caller frees the libpng structures before throwing EPngError.
 */
#include "PngImage.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace zpf {

namespace {

// The file is closed on every exit from ReadPng and WritePng, thrown errors included.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    // libpng wants this handler not to return; we leave through its jump
    // buffer and turn the message into an exception outside the setjmp frame.
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message;
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read or a write.
void OnPngWarning(png_structp, png_const_charp) {}

// Chunk length, chunk type, then the IHDR's width and height.
constexpr size_t kIhdrPrefix = 16;

// PNG stores integers most significant byte first: the bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const png_byte* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The libpng calls live in these two functions, which own no C++ objects:
// a longjmp out of libpng then skips no destructor. Return false on failure.
bool DecodeRows(png_structp png, png_infop info, FILE* file, std::vector<png_byte>* raw,
                std::vector<png_bytep>* rows, uint32_t* width, uint32_t* height) {
    // setjmp returns nonzero when OnPngError jumps back, after the message has been stored.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    // ReadPng has already consumed the 8 signature bytes and left the file just after them.
    png_set_sig_bytes(png, 8);
    // libpng also refuses sides above the limit itself, for when the early IHDR check did not run.
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    // Everything becomes 8-bit RGBA; palette and grey pictures included.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // An opaque alpha byte is added after RGB where the picture has none, so every row holds 4
    // bytes per pixel. Interlace handling lets png_read_image return finished rows.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Updating the info applies the transforms before the buffer is sized. The width and height
    // read above do not change.
    png_read_update_info(png, info);
    raw->resize(size_t(*width) * *height * 4);
    rows->resize(*height);
    for (uint32_t y = 0; y < *height; ++y) (*rows)[y] = raw->data() + size_t(y) * *width * 4;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    return true;
}

bool EncodeRows(png_structp png, png_infop info, FILE* file, uint32_t width, uint32_t height,
                png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

RgbaImage ReadPng(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) throw EPngError(std::strerror(errno));
    png_byte signature[8] = {};
    if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
        throw EPngError("not a PNG file");
    // The size sits in the first chunk; judge it here so an author hears
    // about the limit, not the decoder's "Invalid IHDR data".
    png_byte header[kIhdrPrefix] = {};
    // The 16 bytes are the first chunk's length, its type, and IHDR's width and height. If the
    // read falls short or the chunk is not IHDR, the size is left for the decoder to judge.
    if (std::fread(header, 1, kIhdrPrefix, file.get()) == kIhdrPrefix &&
        std::memcmp(header + 4, "IHDR", 4) == 0) {
        const uint32_t w = BigEndian32(header + 8), h = BigEndian32(header + 12);
        if (w > kMaxPngSide || h > kMaxPngSide)
            throw EPngError("the picture is " + std::to_string(w) + "x" + std::to_string(h) +
                            " pixels; frames may be at most " + std::to_string(kMaxPngSide) +
                            " pixels wide and high");
    }
    // Going back to just after the signature matches png_set_sig_bytes(png, 8) in DecodeRows.
    if (std::fseek(file.get(), 8, SEEK_SET) != 0) throw EPngError(std::strerror(errno));

    std::string message;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
    if (!png) throw EPngError("out of memory");
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> raw;
    std::vector<png_bytep> rows;
    uint32_t width = 0, height = 0;
    bool ok = info && DecodeRows(png, info, file.get(), &raw, &rows, &width, &height);
    // The structures are freed whether or not decoding succeeded; raw and rows are vectors owned
    // here and outlive them.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) throw EPngError("cannot decode it (" + message + ")");
    if (width == 0 || height == 0) throw EPngError("the picture is empty");

    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const png_byte* p = raw.data() + i * 4;
        // Decoded bytes come as R, G, B, A, so the bytes 10 20 30 FF (hex) pack to 0xFF102030.
        image.pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    return image;
}

void WritePng(const std::string& path, const RgbaImage& image) {
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) throw EPngError("cannot create " + path + ": " + std::strerror(errno));
    // Reverses ReadPng's packing: 0xFF102030 becomes the bytes 10 20 30 FF.
    std::vector<png_byte> raw(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t c = image.pixels[i];
        raw[i * 4 + 0] = png_byte(c >> 16);
        raw[i * 4 + 1] = png_byte(c >> 8);
        raw[i * 4 + 2] = png_byte(c);
        raw[i * 4 + 3] = png_byte(c >> 24);
    }
    std::vector<png_bytep> rows(image.height);
    // The row pointers point into raw, which must outlive EncodeRows, and pixels must hold width
    // times height entries.
    for (uint32_t y = 0; y < image.height; ++y) rows[y] = raw.data() + size_t(y) * image.width * 4;
    std::string message;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, OnPngError, OnPngWarning);
    if (!png) throw EPngError("out of memory");
    png_infop info = png_create_info_struct(png);
    bool ok = info && EncodeRows(png, info, file.get(), image.width, image.height, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!ok) throw EPngError("cannot write " + path + " (" + message + ")");
}

}  // namespace zpf
