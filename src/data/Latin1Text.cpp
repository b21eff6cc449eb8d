/*
 * Encodes each byte as one UTF-8 code point: bytes below 0x80 stay as they are, others become two
 * bytes, e.g. 0xE9 becomes 0xC3 0xA9.
 */
#include "data/Latin1Text.h"

namespace vz {

std::string Latin1ToUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xc0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
        }
    }
    return out;
}

}  // namespace vz
