#pragma once
// Checked arithmetic for the formula language. Everything is computed in
// extended precision and stored as a double; results that would be an
// infinity or a not-a-number raise EMathError instead.
#include <cmath>
#include <cstdint>

#include "expr/ExprErrors.h"

namespace vz::exprmath {

using Extended = long double;

[[noreturn]] void ThrowInvalid();
[[noreturn]] void ThrowZeroDivide();
[[noreturn]] void ThrowOverflow();

// Stores an extended result as a double: a not-a-number is an invalid
// operation, anything beyond the double range an overflow. Underflow is silent.
inline double Store(Extended v) {
    if (std::isnan(v)) ThrowInvalid();
    double d = static_cast<double>(v);
    if (std::isinf(d)) ThrowOverflow();
    return d;
}

// Rounds to the nearest 64-bit integer, halves to the even neighbour; a
// not-a-number or a value outside the 64-bit range is an invalid operation.
int64_t RoundToInt64(double x);
// Truncates toward zero into 64 bits, with the same range rule.
int64_t TruncToInt64(double x);

// x to the integer power n by repeated squaring; a negative n gives 1 / x^|n|.
double IntPower(double x, int64_t n);
// The real power of the language ("power" and "^").
double Power(double x, double y);
// Factorial of round(x); 1 for arguments at or below 1; overflow past the
// double range (the loop stops there, so huge arguments end at once).
double Factorial(double x);
// Natural logarithm with the domain checks (0: division by zero, < 0: invalid).
Extended CheckedLn(double x);

// Integer division and remainder of round(x) by round(y), truncated toward zero.
double IntDiv(double x, double y);
double IntMod(double x, double y);

}  // namespace vz::exprmath
