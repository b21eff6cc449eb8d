#pragma once
// The integer-text rule script values follow when they become numbers: a
// text made only of digits and "-" (and not "-" alone) converts as a decimal
// integer; any other text, the empty text included, is 0.
#include <cstdint>
#include <string_view>

namespace vz {

// Throws EConvertError for a text of digits and minus signs that still is no
// 32-bit decimal integer (such as 1-2, or one beyond the 32-bit range).
int32_t IntegerTextValue(std::string_view text);

}  // namespace vz
