/*
 * Converts number and hexadecimal token texts to values and formats results for display.
 * ConvertNumberText checks the token's shape by hand while copying it with '.' as the separator,
 * passes the copy to std::from_chars, and uses digit counts gathered during the scan to tell an
 * overflow from an underflow. ConvertHexText adds up digits under a 32-bit bound, and
 * FormatGeneral10 prints through std::to_chars.
 */
#include "expr/ExprNumbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "expr/ExprErrors.h"

namespace vz {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

[[noreturn]] void ThrowBadNumber(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

}  // namespace

double ConvertNumberText(std::string_view text, char decimalSeparator) {
    // Check the shape first: from_chars would stop early and leave the rest.
    std::string plain;
    plain.reserve(text.size());
    size_t i = 0;
    size_t mantissaDigits = 0;
    // '007.5' counts 1 here; leadingFractionZeros counts zeros after the separator only while no
    // non-zero digit has appeared, so '0.004' counts 2.
    long long digitsBeforePoint = 0;  // counted from the first non-zero digit
    long long leadingFractionZeros = 0;
    bool seenNonZero = false;
    while (i < text.size() && IsDigit(text[i])) {
        if (text[i] != '0') seenNonZero = true;
        if (seenNonZero) ++digitsBeforePoint;
        plain.push_back(text[i++]);
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == decimalSeparator) {
        // from_chars reads only '.', whatever separator the formula uses.
        plain.push_back('.');
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            if (text[i] != '0') seenNonZero = true;
            if (!seenNonZero) ++leadingFractionZeros;
            plain.push_back(text[i++]);
            ++mantissaDigits;
        }
    }
    // A text without mantissa digits, such as 'e5' or the separator alone, is malformed.
    if (mantissaDigits == 0) ThrowBadNumber(text);
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain.push_back('e');
        ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            plain.push_back(text[i++]);
        }
        size_t expDigits = 0;
        while (i < text.size() && IsDigit(text[i])) {
            // Growth stops once the value reaches 100000, so it stays below 1000000 and cannot
            // overflow; it only has to show how far out of range the number lies.
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            plain.push_back(text[i++]);
            ++expDigits;
        }
        // '1e' or '1e+' lacks exponent digits.
        if (expDigits == 0) ThrowBadNumber(text);
        if (negative) exponent = -exponent;
    }
    if (i != text.size()) ThrowBadNumber(text);

    double value = 0;
    auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    // For '12.5e400' the magnitude is 2 + 400 > 0, an overflow; for '0.004e-400' it is -2 - 400,
    // so the value silently becomes 0.
    if (ec == std::errc::result_out_of_range) {
        if (!seenNonZero) return 0;
        long long magnitude =
            (digitsBeforePoint > 0 ? digitsBeforePoint : -leadingFractionZeros) + exponent;
        if (magnitude > 0) throw EMathError(kOverflowMessage);
        return 0;  // underflow is silent
    }
    if (ec != std::errc() || end != plain.data() + plain.size()) ThrowBadNumber(text);
    return value;
}

int32_t ConvertHexText(std::string_view digits, std::string_view original) {
    auto bad = [&]() -> EConvertError {
        return EConvertError("'" + std::string(original) + "' is not a valid integer value");
    };
    if (digits.empty()) throw bad();
    uint64_t value = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            throw bad();
        }
        value = value * 16 + static_cast<uint64_t>(d);
        // Checked after every digit, so a ninth significant digit throws before the 64-bit value
        // can overflow; leading zeros cost nothing.
        if (value > 0xffffffffULL) throw bad();
    }
    // 'ffffffff' gives -1 and '80000000' the smallest 32-bit value.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

std::string FormatGeneral10(double value) {
    if (std::isnan(value)) return "nan";
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
    if (ec != std::errc()) return "nan";
    return std::string(buffer, end);
}

}  // namespace vz
