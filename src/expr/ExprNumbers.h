#pragma once
// Number texts of the formula language: reading number and hexadecimal
// tokens, and the general "%.10g" format results are shown in.
#include <string>
#include <string_view>

namespace vz {

// Converts a number token (digits, optional decimal separator and digits,
// optional exponent) to a double. Throws EConvertError for a malformed text
// and EMathError for a value beyond the double range; tiny values become 0.
double ConvertNumberText(std::string_view text, char decimalSeparator);

// Reads hexadecimal digits into a 32-bit integer (values above 0x7fffffff
// wrap to negative, as a 32-bit register holds them). Throws EConvertError
// when the text holds anything else or more than 32 bits.
int32_t ConvertHexText(std::string_view digits, std::string_view original);

// Up to 10 significant digits in the general format, like printf's "%.10g" in
// the C locale ("nan" for a not-a-number).
std::string FormatGeneral10(double value);

}  // namespace vz
