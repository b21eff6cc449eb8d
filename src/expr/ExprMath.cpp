#include "expr/ExprMath.h"

#include <cfloat>
#include <limits>

namespace vz::exprmath {

void ThrowInvalid() {
    throw EMathError(kInvalidOpMessage);
}
void ThrowZeroDivide() {
    throw EMathError(kZeroDivideMessage);
}
void ThrowOverflow() {
    throw EMathError(kOverflowMessage);
}

namespace {

// 2^63 as a double: the first value beyond the 64-bit integer range.
constexpr double kTwo63 = 9223372036854775808.0;

int64_t ToInt64InRange(double r) {
    if (!(r >= -kTwo63 && r < kTwo63)) ThrowInvalid();
    return static_cast<int64_t>(r);
}

}  // namespace

int64_t RoundToInt64(double x) {
    if (std::isnan(x)) ThrowInvalid();
    // nearbyint follows the default rounding mode: nearest, halves to even.
    return ToInt64InRange(std::nearbyint(x));
}

int64_t TruncToInt64(double x) {
    if (std::isnan(x)) ThrowInvalid();
    return ToInt64InRange(std::trunc(x));
}

double IntPower(double x, int64_t n) {
    // Squaring starts from 1, so exponent 0 gives 1 whatever the base holds.
    if (n == 0) return 1;
    if (std::isnan(x)) return x;
    // The magnitude as unsigned, so the smallest 64-bit exponent has one too.
    uint64_t bits = n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    Extended base = x;
    Extended result = 1;
    while (bits != 0) {
        if (bits & 1) result *= base;
        bits >>= 1;
        if (bits != 0) base *= base;
    }
    if (n < 0) {
        if (result == 0) ThrowZeroDivide();
        // An extended overflow on the way means the true value underflows.
        result = std::isinf(result) ? 0 : 1 / result;
    }
    return Store(result);
}

double Power(double x, double y) {
    if (y == 0) return 1;  // also for a base that is not a number yet
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0 && y > 0) return 0;
    if (std::trunc(y) == y && std::fabs(y) <= 2147483647.0) {
        return IntPower(x, static_cast<int64_t>(y));
    }
    return Store(std::exp(static_cast<Extended>(y) * CheckedLn(x)));
}

double Factorial(double x) {
    int64_t n = RoundToInt64(x);
    Extended product = 1;
    for (int64_t k = 2; k <= n; ++k) {
        product *= k;
        if (product > DBL_MAX) ThrowOverflow();
    }
    return static_cast<double>(product);
}

Extended CheckedLn(double x) {
    if (std::isnan(x)) return x;
    if (x == 0) ThrowZeroDivide();
    if (x < 0) ThrowInvalid();
    return std::log(static_cast<Extended>(x));
}

double IntDiv(double x, double y) {
    int64_t a = RoundToInt64(x);
    int64_t b = RoundToInt64(y);
    if (b == 0) throw EMathError(kIntDivideMessage);
    if (a == std::numeric_limits<int64_t>::min() && b == -1) {
        throw EMathError(kIntOverflowMessage);
    }
    return static_cast<double>(a / b);
}

double IntMod(double x, double y) {
    int64_t a = RoundToInt64(x);
    int64_t b = RoundToInt64(y);
    if (b == 0) throw EMathError(kIntDivideMessage);
    // Any integer divided by -1 leaves no remainder; the machine instruction
    // would trap for the smallest 64-bit integer, so answer it here.
    if (b == -1) return 0;
    return static_cast<double>(a % b);
}

}  // namespace vz::exprmath
