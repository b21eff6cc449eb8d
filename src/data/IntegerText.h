#pragma once
// The lenient integer-text rule used wherever a script value becomes a number.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace vz {

// A text that looked like an integer but is not one (1-2, --5, 99999999999).
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text made only of digits and "-" (and not "-" alone) converts as a
// decimal int32; a malformed or out-of-range one throws EConvertError. Any
// other text (empty, blanks, a decimal point, letters) gives 0.
int32_t SafeStrToInt(const std::string& text);

}  // namespace vz
