#pragma once
// SHA-1 digests, for telling pictures and shapes apart in dumps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vz {

class Sha1 {
public:
    Sha1();
    void Update(const void* data, size_t size);
    std::array<uint8_t, 20> Finish();
    // Lowercase hex of the digest.
    std::string FinishHex();

private:
    void Block(const uint8_t* block);

    uint32_t h_[5];
    uint8_t buffer_[64];
    size_t buffered_ = 0;
    uint64_t length_ = 0;
};

// Lowercase hex of the digest of a buffer.
std::string Sha1Hex(const void* data, size_t size);

// Lowercase hex of the digest of 32-bit values, each as 4 little-endian bytes.
std::string Sha1HexOfWords(const std::vector<uint32_t>& words);

}  // namespace vz
