#pragma once
// PNG pictures for authoring and previews: read into and written from 32-bit
// 0xAARRGGBB pixels, row-major, top row first (the frame pixel form).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zpf {

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB

    uint32_t& At(uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

class EPngError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Pictures larger than this in either direction are refused: a frame is a
// window's worth of pixels, and the package stores sizes in 16 bits.
constexpr uint32_t kMaxPngSide = 4096;

// Reads any PNG colour type and depth. Throws EPngError with a readable reason
// (missing file, not a PNG, damaged data, too large).
RgbaImage ReadPng(const std::string& path);
void WritePng(const std::string& path, const RgbaImage& image);

}  // namespace zpf
