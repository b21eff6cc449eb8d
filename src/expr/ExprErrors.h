#pragma once
// The errors a formula can raise. Callers of the formula language catch
// std::exception as a whole and turn it into their fallback value; the classes
// only tell the kinds apart for messages and tests.
#include <stdexcept>
#include <string>

// EConvertError, raised by number texts that do not convert, lives with the
// integer-text rule.
#include "data/IntegerText.h"

namespace vz {

// A formula that does not compile: bad brackets, missing operands, unknown
// functions, nesting beyond what the parser accepts.
class EParserException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Invalid operation, division by zero or overflow while computing: raised
// instead of letting an infinity or a not-a-number through.
class EMathError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidOpMessage = "Invalid floating point operation";
inline constexpr const char* kZeroDivideMessage = "Floating point division by zero";
inline constexpr const char* kOverflowMessage = "Floating point overflow";
inline constexpr const char* kIntDivideMessage = "Division by zero";
inline constexpr const char* kIntOverflowMessage = "Integer overflow";

}  // namespace vz
