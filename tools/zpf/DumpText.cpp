/*
 * Turns package bytes into JSON text: ByteText maps each Latin-1 byte to UTF-8, and Hex writes two
 * lowercase digits per byte.
 */
#include "Dump.h"

#include "data/Latin1Text.h"

namespace zpf {

std::string ByteText(const std::string& bytes) { return vz::Latin1ToUtf8(bytes); }

std::string Hex(const vz::Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

}  // namespace zpf
