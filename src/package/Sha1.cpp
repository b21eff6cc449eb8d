/*
 * Computes SHA-1 digests incrementally: Update gathers input into 64-byte blocks and hands each
 * full block to Block. Finish pads the tail, appends the bit length and emits the five state words
 * big-endian. Sha1Hex and Sha1HexOfWords are one-shot wrappers around that sequence.
 */
#include "package/Sha1.h"

#include <algorithm>
#include <cstring>

namespace vz {

namespace {

uint32_t Rotl(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

}  // namespace

Sha1::Sha1() : h_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0} {}

void Sha1::Block(const uint8_t* p) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 |
               uint32_t(p[4 * i + 2]) << 8 | uint32_t(p[4 * i + 3]);
    // Expands the 16 big-endian input words to 80 for the rounds below.
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
}

// Example: 100 bytes into a fresh object run one block and leave 36 buffered; 40 more then top the
// buffer up with 28, run it, and buffer the last 12.
void Sha1::Update(const void* data, size_t size) {
    if (size == 0) return;  // an empty buffer may come without an address
    const auto* p = static_cast<const uint8_t*>(data);
    length_ += size;
    if (buffered_ > 0) {
        size_t take = std::min(size, 64 - buffered_);
        std::memcpy(buffer_ + buffered_, p, take);
        buffered_ += take;
        p += take;
        size -= take;
        if (buffered_ < 64) return;
        Block(buffer_);
        buffered_ = 0;
    }
    for (; size >= 64; p += 64, size -= 64) Block(p);
    std::memcpy(buffer_, p, size);
    buffered_ = size;
}

std::array<uint8_t, 20> Sha1::Finish() {
    // The bit count is taken before padding, since the padding Updates below also add to length_.
    uint64_t bits = length_ * 8;
    uint8_t pad = 0x80;
    Update(&pad, 1);
    uint8_t zero = 0;
    while (buffered_ != 56) Update(&zero, 1);
    uint8_t len[8];
    for (int i = 0; i < 8; ++i) len[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Update(len, 8);
    std::array<uint8_t, 20> out{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<uint8_t>(h_[i] >> (24 - 8 * j));
    return out;
}

std::string Sha1::FinishHex() {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : Finish()) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

std::string Sha1Hex(const void* data, size_t size) {
    Sha1 sha;
    sha.Update(data, size);
    return sha.FinishHex();
}

// Words are packed little-endian into a 256-byte chunk and hashed 64 words at a time. The final
// partial chunk, possibly empty, is flushed after the loop.
std::string Sha1HexOfWords(const std::vector<uint32_t>& words) {
    Sha1 sha;
    uint8_t chunk[256];
    size_t used = 0;
    for (uint32_t w : words) {
        for (int i = 0; i < 4; ++i) chunk[used++] = static_cast<uint8_t>(w >> (8 * i));
        if (used == sizeof chunk) {
            sha.Update(chunk, used);
            used = 0;
        }
    }
    sha.Update(chunk, used);
    return sha.FinishHex();
}

}  // namespace vz
