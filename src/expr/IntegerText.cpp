/*
 * Converts a script value text to a 32-bit integer, giving 0 for any text outside the
 * digits-and-minus alphabet.
 */
#include "expr/IntegerText.h"

#include <charconv>
#include <string>

#include "expr/ExprErrors.h"

namespace vz {

int32_t IntegerTextValue(std::string_view text) {
    if (text.empty() || text == "-") return 0;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || c == '-')) return 0;
    }
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // '1-2' passes the alphabet check, but from_chars stops at the second '-', so the end check
    // throws.
    if (ec != std::errc() || end != text.data() + text.size()) {
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

}  // namespace vz
