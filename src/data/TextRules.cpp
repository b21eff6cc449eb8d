/*
 * Case-insensitive name rules over ASCII only: bytes outside a-z, accented letters included,
 * compare exactly.
 */
#include "data/TextRules.h"

namespace vz {

std::string UpperText(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool SameName(const std::string& a, const std::string& b) {
    // Different lengths can never match, since upper-casing keeps the length.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace vz
