// The standard vocabulary: operators, functions and brackets, with their
// operations. Arithmetic runs in extended precision and is stored through
// exprmath::Store, so no infinity or not-a-number leaves an operation
// unless an operand already was not-a-number (an unassigned variable).
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "expr/ExprMath.h"
#include "expr/ParseClass.h"

namespace vz {

namespace {

using exprmath::Extended;
using exprmath::RoundToInt64;
using exprmath::Store;

// Returned by operations with a not-a-number operand, so an unassigned variable carries through a
// formula instead of raising an error.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr Extended kPiExtended = 3.141592653589793238462643383279502884L;
// Slack for >=, <=, = and <>; it is far below a double's spacing near 1 (1 and 1+2^-52 differ by
// about 2.2e-16), so such values still compare unequal.
constexpr Extended kTolerance = 1e-30L;

// X and Y widen an operand to extended precision; Xd and Yd read it as the stored double.
inline Extended X(const EvalRecord& r) {
    return *r.args[0];
}
inline Extended Y(const EvalRecord& r) {
    return *r.args[1];
}
inline double Xd(const EvalRecord& r) {
    return *r.args[0];
}
inline double Yd(const EvalRecord& r) {
    return *r.args[1];
}

// Reads both args[0] and args[1], so only two-argument operations may call it.
inline bool AnyNaN(const EvalRecord& r) {
    return std::isnan(*r.args[0]) || std::isnan(*r.args[1]);
}
inline bool Truth(bool b) {
    return b;
}
// Comparisons of a not-a-number are invalid operations.
inline void RequireOrdered(const EvalRecord& r) {
    // A not-a-number in a comparison or in max and min raises an error rather than yielding false.
    if (AnyNaN(r)) exprmath::ThrowInvalid();
}

// --- operators ---
void OpFactorial(EvalRecord& r) {
    r.result = exprmath::Factorial(Xd(r));
}
// An unassigned variable stays not-a-number, like any other sum with it.
void OpIncrement(EvalRecord& r) {
    // Writes through args[0], so the operand is changed in place and the result is the new value:
    // x holding 4 becomes 5 and the record yields 5.
    double* target = r.args[0];
    if (!std::isnan(*target)) *target = Store(static_cast<Extended>(*target) + 1);
    r.result = *target;
}
void OpDecrement(EvalRecord& r) {
    double* target = r.args[0];
    if (!std::isnan(*target)) *target = Store(static_cast<Extended>(*target) - 1);
    r.result = *target;
}
void OpPercent(EvalRecord& r) {
    // 50% gives 0.5.
    r.result = std::isnan(Xd(r)) ? kNaN : Store(X(r) * 0.01L);
}
void OpNegate(EvalRecord& r) {
    r.result = -Xd(r);
}
void OpUnaryPlus(EvalRecord& r) {
    r.result = Xd(r);
}
void OpPower(EvalRecord& r) {
    r.result = exprmath::Power(Xd(r), Yd(r));
}
void OpIntPower(EvalRecord& r) {
    // The exponent passes through RoundToInt64 first, so a fractional exponent never reaches
    // IntPower.
    r.result = exprmath::IntPower(Xd(r), RoundToInt64(Yd(r)));
}
void OpMultiply(EvalRecord& r) {
    r.result = AnyNaN(r) ? kNaN : Store(X(r) * Y(r));
}
void OpDivide(EvalRecord& r) {
    // The not-a-number test comes first, so 0/NaN gives not-a-number rather than an error.
    if (AnyNaN(r)) {
        r.result = kNaN;
        return;
    }
    // 0/0 is an invalid operation, any other value over 0 a division by zero.
    if (Yd(r) == 0) {
        if (Xd(r) == 0) exprmath::ThrowInvalid();
        exprmath::ThrowZeroDivide();
    }
    r.result = Store(X(r) / Y(r));
}
void OpDiv(EvalRecord& r) {
    r.result = exprmath::IntDiv(Xd(r), Yd(r));
}
void OpMod(EvalRecord& r) {
    r.result = exprmath::IntMod(Xd(r), Yd(r));
}
void OpAdd(EvalRecord& r) {
    r.result = AnyNaN(r) ? kNaN : Store(X(r) + Y(r));
}
void OpSubtract(EvalRecord& r) {
    r.result = AnyNaN(r) ? kNaN : Store(X(r) - Y(r));
}
void OpGreater(EvalRecord& r) {
    RequireOrdered(r);
    // > and < are strict with no tolerance, unlike >= and <=.
    r.result = Truth(X(r) > Y(r));
}
void OpGreaterEqual(EvalRecord& r) {
    RequireOrdered(r);
    r.result = Truth(X(r) + kTolerance >= Y(r));
}
void OpLessEqual(EvalRecord& r) {
    RequireOrdered(r);
    // The operands are swapped so the same tolerant test as >= serves: x <= y becomes y +
    // tolerance >= x.
    r.result = Truth(Y(r) + kTolerance >= X(r));
}
void OpLess(EvalRecord& r) {
    RequireOrdered(r);
    r.result = Truth(X(r) < Y(r));
}
void OpNotEqual(EvalRecord& r) {
    RequireOrdered(r);
    r.result = Truth(std::fabs(X(r) - Y(r)) > kTolerance);
}
void OpEqual(EvalRecord& r) {
    RequireOrdered(r);
    // = and <> are not exact opposites: when the difference equals the tolerance exactly, both
    // give 0.
    r.result = Truth(std::fabs(X(r) - Y(r)) < kTolerance);
}
void OpNot(EvalRecord& r) {
    // Keeps the low byte of the rounded operand and flips its lowest bit: not 1 gives 0, not 0
    // gives 1, but not 2 gives 3.
    r.result = static_cast<double>((RoundToInt64(Xd(r)) & 0xff) ^ 1);
}
void OpOr(EvalRecord& r) {
    // or, and and xor are bitwise on the rounded operands: 3 and 5 gives 1, 1 or 0 gives 1.
    r.result = static_cast<double>(RoundToInt64(Xd(r)) | RoundToInt64(Yd(r)));
}
void OpAnd(EvalRecord& r) {
    r.result = static_cast<double>(RoundToInt64(Xd(r)) & RoundToInt64(Yd(r)));
}
void OpXor(EvalRecord& r) {
    r.result = static_cast<double>(RoundToInt64(Xd(r)) ^ RoundToInt64(Yd(r)));
}
void OpAssign(EvalRecord& r) {
    // args[0] must point at a variable's storage; the record's result is the assigned value, so
    // the assignment can feed an enclosing expression.
    double value = Yd(r);
    *r.args[0] = value;
    r.result = value;
}

// --- functions ---
double DrawUniform(const EvalRecord& r) {
    // Both a context and its uniform source are required; without them random and randg raise
    // EMathError.
    if (!r.context || !r.context->uniform) {
        throw EMathError("No random source for random numbers");
    }
    return r.context->uniform();
}

// Registered as a TVaryingFunction, like randg, since each call draws a new value.
void FnRandom(EvalRecord& r) {
    r.result = DrawUniform(r);
}

void FnRandG(EvalRecord& r) {
    double mean = Xd(r);
    double sd = Yd(r);
    // The polar method draws until the point lies inside the unit circle; a
    // broken source that never gets there must not hold the program forever.
    for (int attempt = 0; attempt < 10000; ++attempt) {
        // Maps a draw from 0..1 onto -1..1.
        Extended u = 2 * static_cast<Extended>(DrawUniform(r)) - 1;
        Extended v = 2 * static_cast<Extended>(DrawUniform(r)) - 1;
        Extended s = u * u + v * v;
        if (s >= 1) continue;
        // s of 0, from two draws of exactly 0.5, would divide by zero in log(s)/s.
        if (s == 0) exprmath::ThrowZeroDivide();
        // This test sits after the draws, so a not-a-number mean or deviation still consumes two
        // draws before yielding not-a-number.
        if (std::isnan(mean) || std::isnan(sd)) {
            r.result = kNaN;
            return;
        }
        // Draws of 0.8 and 0.5 give u 0.6, v 0 and s 0.36; sqrt(-2 ln 0.36 / 0.36) is about 2.382,
        // so the result is mean plus about 1.43 deviations.
        r.result = Store(mean + sd * u * std::sqrt(-2 * std::log(s) / s));
        return;
    }
    // Reached only after 10000 points in a row fell on or outside the unit circle.
    throw EMathError("The random source gives no usable numbers");
}

// One-argument functions of the form f(x) that keep a not-a-number as it is.
// The elementary functions come from the double-precision library, which is
// accurate to within an ulp: its extended versions give nothing visible in a
// stored double and cost several times more (their argument reduction alone
// outweighs a whole formula).
template <Extended (*F)(double)>
void Unary(EvalRecord& r) {
    // F receives only non-NaN values, so the domain checks inside each F see ordinary numbers.
    r.result = std::isnan(Xd(r)) ? kNaN : Store(F(Xd(r)));
}

Extended Exp(double x) {
    return std::exp(x);
}
Extended Sqr(double x) {
    // The square is formed in extended precision and left to Store.
    return static_cast<Extended>(x) * x;
}
Extended Sqrt(double x) {
    // -0 passes this test, since -0 < 0 is false.
    if (x < 0) exprmath::ThrowInvalid();
    return std::sqrt(x);
}
Extended Abs(double x) {
    return std::fabs(x);
}
Extended Sin(double x) {
    return std::sin(x);
}
Extended Cos(double x) {
    return std::cos(x);
}
Extended Tan(double x) {
    return std::tan(x);
}
Extended ArcSin(double x) {
    if (x < -1 || x > 1) exprmath::ThrowInvalid();
    return std::asin(x);
}
Extended ArcCos(double x) {
    if (x < -1 || x > 1) exprmath::ThrowInvalid();
    return std::acos(x);
}
Extended ArcTan(double x) {
    return std::atan(x);
}
Extended Sinh(double x) {
    return std::sinh(x);
}
Extended Cosh(double x) {
    return std::cosh(x);
}
Extended Tanh(double x) {
    return std::tanh(x);
}
Extended ArcSinh(double x) {
    return std::asinh(x);
}
Extended ArcCosh(double x) {
    if (x < 1) exprmath::ThrowInvalid();
    return std::acosh(x);
}
Extended ArcTanh(double x) {
    if (x < -1 || x > 1) exprmath::ThrowInvalid();
    // atanh of exactly -1 or 1 counts as a division by zero, beyond them as invalid.
    if (x == -1 || x == 1) exprmath::ThrowZeroDivide();
    return std::atanh(x);
}
Extended DegToRad(double x) {
    // 180 gives pi.
    return x * (kPiExtended / 180);
}
Extended RadToDeg(double x) {
    return x * (180 / kPiExtended);
}
// The logarithms with their domain: 0 divides by zero, below 0 is invalid.
double Log(double x) {
    if (x == 0) exprmath::ThrowZeroDivide();
    if (x < 0) exprmath::ThrowInvalid();
    return std::log(x);
}
Extended Ln(double x) {
    return Log(x);
}
Extended Log10(double x) {
    // Called only for its domain checks; its value is discarded.
    Log(x);  // the domain checks
    return std::log10(x);
}

void FnIf(EvalRecord& r) {
    // The condition is rounded and only its low byte tested, so 256 counts as false and 0.4 rounds
    // to 0; both branches are results of records already run, so each is computed whatever the
    // condition.
    r.result = (RoundToInt64(Xd(r)) & 0xff) != 0 ? Yd(r) : *r.args[2];
}
void FnRound(EvalRecord& r) {
    r.result = static_cast<double>(RoundToInt64(Xd(r)));
}
void FnTrunc(EvalRecord& r) {
    r.result = static_cast<double>(exprmath::TruncToInt64(Xd(r)));
}
void FnLogN(EvalRecord& r) {
    if (AnyNaN(r)) {
        r.result = kNaN;
        return;
    }
    // Log applies its domain checks to both base and value first; a base of 1 gives ln 0, so
    // logN(1,5) divides by zero and logN(1,1) is invalid; logN(2,8) gives ln 8 / ln 2 = 3.
    Extended base = Log(Xd(r));
    Extended value = Log(Yd(r));
    if (base == 0) {
        if (value == 0) exprmath::ThrowInvalid();
        exprmath::ThrowZeroDivide();
    }
    r.result = Store(value / base);
}
void FnIntPower(EvalRecord& r) {
    OpIntPower(r);
}
void FnMax(EvalRecord& r) {
    // On a tie the first argument is returned.
    RequireOrdered(r);
    r.result = Xd(r) >= Yd(r) ? Xd(r) : Yd(r);
}
void FnMin(EvalRecord& r) {
    RequireOrdered(r);
    r.result = Xd(r) <= Yd(r) ? Xd(r) : Yd(r);
}
void FnArcTan2(EvalRecord& r) {
    // Arguments go to atan2 in their written order, so arctan2(1,0) gives pi/2.
    r.result = AnyNaN(r) ? kNaN : Store(std::atan2(X(r), Y(r)));
}

// Owns the standard words; byName maps each name to its word in words.
struct Vocabulary {
    std::vector<std::unique_ptr<TExprWord>> words;
    std::unordered_map<std::string_view, TExprWord*> byName;

    void Add(std::unique_ptr<TExprWord> word) {
        // The first word of a name stays, as in the parser's word list.
        if (byName.count(word->Name())) return;
        byName.emplace(word->Name(), word.get());
        words.push_back(std::move(word));
    }
    // Operators carry a precedence, functions a description; both become TFunction, and Boolean
    // builds TBooleanFunction.
    void Operator(const char* name, int precedence, int args, ExprOperation op) {
        Add(std::make_unique<TFunction>(name, precedence, args, op));
    }
    void Boolean(const char* name, int precedence, int args, ExprOperation op) {
        Add(std::make_unique<TBooleanFunction>(name, precedence, args, op));
    }
    void Function(const char* name, int args, ExprOperation op, const char* description) {
        Add(std::make_unique<TFunction>(name, description, args, op));
    }
};

Vocabulary BuildVocabulary() {
    Vocabulary v;
    v.Add(std::make_unique<TLeftBracket>());
    v.Add(std::make_unique<TRightBracket>());
    v.Add(std::make_unique<TVaryingFunction>("random", "random number between 0 and 1", 0,
                                             &FnRandom));
    // Precedence follows the usual ranking: postfix and unary words at 10, ^ at 20, * and / at 30,
    // + and - at 40, comparisons at 50, not at 60, and, or and xor at 70, := at 200.
    v.Operator("!", 10, 1, &OpFactorial);
    v.Operator("++", 5, 1, &OpIncrement);
    v.Operator("--", 5, 1, &OpDecrement);
    v.Operator("%", 10, 1, &OpPercent);
    v.Operator("-@", 10, 1, &OpNegate);
    v.Operator("+@", 10, 1, &OpUnaryPlus);
    v.Operator("^", 20, 2, &OpPower);
    v.Operator("^@", 20, 2, &OpIntPower);
    v.Operator("*", 30, 2, &OpMultiply);
    v.Operator("/", 30, 2, &OpDivide);
    v.Operator("div", 30, 2, &OpDiv);
    v.Operator("mod", 30, 2, &OpMod);
    v.Operator("+", 40, 2, &OpAdd);
    v.Operator("-", 40, 2, &OpSubtract);
    v.Boolean(">", 50, 2, &OpGreater);
    v.Boolean(">=", 50, 2, &OpGreaterEqual);
    v.Boolean("<=", 50, 2, &OpLessEqual);
    v.Boolean("<", 50, 2, &OpLess);
    v.Boolean("<>", 50, 2, &OpNotEqual);
    v.Boolean("=", 50, 2, &OpEqual);
    // in shares the equality operation but is ranked at 10, binding far tighter than =.
    v.Boolean("in", 10, 2, &OpEqual);
    v.Boolean("not", 60, 1, &OpNot);
    v.Boolean("or", 70, 2, &OpOr);
    v.Boolean("and", 70, 2, &OpAnd);
    v.Boolean("xor", 70, 2, &OpXor);
    v.Operator(":=", 200, 2, &OpAssign);

    v.Function("exp", 1, &Unary<Exp>, "the value of e raised to the power of x");
    v.Function("if", 3, &FnIf, "if x=True(or 1) then y else z");
    v.Add(std::make_unique<TVaryingFunction>("randg", "draw from normal distrib. (mean=x, sd =y)",
                                             2, &FnRandG));
    v.Function("sqr", 1, &Unary<Sqr>, "the square of a number (x*x)");
    v.Function("sqrt", 1, &Unary<Sqrt>, "the square root of a number");
    v.Function("abs", 1, &Unary<Abs>, "absolute value");
    v.Function("round", 1, &FnRound, "round to the nearest integer");
    v.Function("trunc", 1, &FnTrunc, "truncates a real number to an integer");
    v.Function("ln", 1, &Unary<Ln>, "natural logarithm of x");
    v.Function("log10", 1, &Unary<Log10>, "logarithm base 10 of x");
    v.Function("logN", 2, &FnLogN, "logarithm base x of y");
    // power and pow are two names for the same operation.
    v.Function("power", 2, &OpPower, "power: x^y");
    v.Function("pow", 2, &OpPower, "power: x^y");
    v.Function("intpower", 2, &FnIntPower, "integer power: x^y");
    v.Function("max", 2, &FnMax, "the maximum of both arguments");
    v.Function("min", 2, &FnMin, "the minimum of both arguments");
    v.Function("sin", 1, &Unary<Sin>, "sine of an angle in rad");
    v.Function("cos", 1, &Unary<Cos>, "cosine of an angle in rad");
    v.Function("tan", 1, &Unary<Tan>, "tangent of an angle in rad");
    v.Function("arcsin", 1, &Unary<ArcSin>, "inverse sine in rad");
    v.Function("arccos", 1, &Unary<ArcCos>, "inverse cosine in rad");
    v.Function("arctan2", 2, &FnArcTan2, "inverse tangent (x/y) in rad");
    v.Function("arctan", 1, &Unary<ArcTan>, "inverse tangent (x/y) in rad");
    v.Function("sinh", 1, &Unary<Sinh>, "hyperbolic sine of an angle in rad");
    v.Function("cosh", 1, &Unary<Cosh>, "hyperbolic sine of an angle in rad");
    v.Function("tanh", 1, &Unary<Tanh>, "hyperbolic tangent of an angle in rad");
    v.Function("arcsinh", 1, &Unary<ArcSinh>, "inverse sine in rad");
    v.Function("arccosh", 1, &Unary<ArcCosh>, "inverse hyperbolic cosine in rad");
    v.Function("arctanh", 1, &Unary<ArcTanh>, "inverse hyperbolic tangent in rad");
    v.Function("degtorad", 1, &Unary<DegToRad>, "conversion of degrees to radians");
    v.Function("radtodeg", 1, &Unary<RadToDeg>, "conversion of rad to degrees");
    return v;
}

const Vocabulary& StandardVocabulary() {
    // Built on the first call; the language makes concurrent first calls wait for that one
    // construction.
    static const Vocabulary vocabulary = BuildVocabulary();
    return vocabulary;
}

}  // namespace

TExprWord* FindStandardWord(std::string_view name) {
    const auto& byName = StandardVocabulary().byName;
    // The lookup matches the name exactly, letter case included.
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

void ForEachStandardWord(const std::function<void(const TExprWord&)>& visit) {
    // Words are visited in registration order, brackets first.
    for (const auto& word : StandardVocabulary().words) visit(*word);
}

}  // namespace vz
