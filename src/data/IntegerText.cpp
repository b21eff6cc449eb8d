/*
 * Converts decimal text to an int32 in two stages: a screen that gives 0 for any text with other
 * characters, then a strict parse that throws EConvertError.
 */
#include "data/IntegerText.h"

namespace vz {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] void Invalid(const std::string& text) {
    throw EConvertError("'" + text + "' is not a valid integer value");
}

}  // namespace

int32_t SafeStrToInt(const std::string& text) {
    if (text.empty() || text == "-") return 0;
    for (char c : text)
        if (!IsDigit(c) && c != '-') return 0;

    // Only now does the text have to be a well-formed decimal integer.
    bool negative = text[0] == '-';
    size_t i = negative ? 1 : 0;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) Invalid(text);
        value = value * 10 + (text[i] - '0');
        // The bound 2147483648 lets "-2147483648" reach the range check below, while long digit
        // runs stop before value can overflow.
        if (value > int64_t(INT32_MAX) + 1) Invalid(text);
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) Invalid(text);
    return static_cast<int32_t>(value);
}

}  // namespace vz
