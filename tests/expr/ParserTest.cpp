/*
 * Tests the expression parser through its store: StoreExpression compiles a formula and returns
 * its index, and ValueOf and TextOf evaluate a stored formula as a number or as text. Variables
 * live in the parser, so expressions stored in one parser read and write the same values, while a
 * fresh parser starts over. Most tests are tables of formula and expected text run through the
 * Show and ErrorOf helpers. Separate tests cover constant folding, the store's index and constant
 * pool, and random draws taken from the EvalContext's source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "expr/ParseExpr.h"

using namespace vz;

namespace {

// Compiles one formula in a fresh parser and shows its value as text.
std::string Show(const std::string& formula, EvalContext context = {}) {
    // A new parser per call keeps assignments from one formula, even to pi, out of the next. The
    // default context has no random source, so Show cannot evaluate "random".
    TExpressionParser parser(std::move(context));
    return parser.TextOf(parser.StoreExpression(formula));
}

// The message of the error the formula raises, or "(no error)".
std::string ErrorOf(const std::string& formula) {
    // Catching std::exception lets one helper report both compile failures and evaluation
    // failures, since the tables below expect messages from both.
    try {
        Show(formula);
    } catch (const std::exception& e) {
        return e.what();
    }
    // Reached only when Show returns normally, so a formula that wrongly succeeds fails the
    // comparison instead of matching an empty message.
    return "(no error)";
}

// One table row: the formula, and either the text Show must return or the message ErrorOf must
// return.
struct Case {
    const char* formula;
    const char* shown;
};

}  // namespace

TEST(Parser, PrecedenceSignsAndUnaryOperators) {
    // Left to right means 2 ^ 3 ^ 2 is (2^3)^2 = 64, not 2^9 = 512. Spacing matters for signs: "-
    // - 3" is two signs, while "--3" is one decrement token.
    const std::vector<Case> cases = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"2 ^ 3 ^ 2", "64"},  // left to right
        {"-2^2", "4"},        // the sign binds tighter than ^
        {"10 - 4 - 3", "3"},
        {"2 * 3 + 1", "7"},
        {"1 + 2 * 3 - 4", "3"},
        {"((((7))))", "7"},
        {"5!", "120"},
        {"!5", "120"},
        {"50%", "0.5"},
        {" - - 3", "3"},  // two signs cancel
        {"--3", "2"},     // the decrement applied to the constant
        {"1 - -3", "4"},
        {"2 * -3", "-6"},
        {"-+-2", "2"},
        {"2 in 1 + 1", "1"},  // "in" binds tighter than "+": (2 in 1) + 1
        {"1 + 1 = 2", "True"},
        {"not not 1", "1"},  // the pair of "not" is dropped
        {"not 0", "True"},
        {"not 1", "False"},
        {"not not not 0", "True"},
        {"1 and not not 0", "False"},
        {"not 2", "3"},  // low 8 bits exclusive-or 1, not a truth value
        {"3 > 2", "True"},
        {"1 + 1", "2"},
    };
    // Streaming the formula into the failure message names the failing row, and EXPECT_EQ lets the
    // remaining rows still run.
    for (const auto& c : cases) EXPECT_EQ(Show(c.formula), c.shown) << c.formula;
}

TEST(Parser, NumbersHexAndStrings) {
    // Results show ten significant digits with trailing zeros dropped, so 123456789012 becomes
    // 1.23456789e+11 and 1/3 becomes 0.3333333333.
    const std::vector<Case> cases = {
        {"$ff + 1", "256"},
        {"$FF", "255"},
        {"$ffffffff", "-1"},  // a 32-bit value
        {"2^$10", "65536"},
        {".5 + 1.", "1.5"},
        {"1E3", "1000"},
        {"1e-400", "0"},  // underflow is silent
        {"2.5e-1", "0.25"},
        {"'abc' = 'ABC'", "True"},  // the whole text is lower-cased first
        {"'b' in 'a,b,c'", "True"},
        {"'b' in 'a, b'", "False"},  // the item is " b"
        {"'c' in 'a,b,c'", "True"},
        {"'' in 'a,'", "True"},
        {"'b' > 'a'", "True"},
        {"'a' <= 'b'", "True"},
        {"'a' <= 'a'", "True"},
        {"'a' >= 'b'", "False"},
        {"'ab' < 'b'", "True"},
        {"'a' = 'a' and 1", "True"},
        {"1\t+\t2", "3"},  // a tab is a token of its own that trims to nothing
        {"123456789012", "1.23456789e+11"},
        {"1/3", "0.3333333333"},
        {"pi", "3.141592654"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.formula), c.shown) << c.formula;
}

TEST(Parser, IntegerAndRealPower) {
    // A "^" before a plain number without a decimal point is the integer
    // power: it gives an exact result and accepts negative bases.
    const std::vector<Case> cases = {
        {"2 ^ 10", "1024"},
        {"2 ^ 0.5", "1.414213562"},
        {"(-2) ^ 3", "-8"},
        {"(-8) ^ 3.0", "-512"},  // real power, but a whole exponent
        {"2 ^ -3", "0.125"},
        {"2^1e3", "1.071508607e+301"},
        {"0 ^ 0", "1"},
        {"0 ^ 2.5", "0"},
        {"intpower(2, 3.6)", "16"},  // the exponent is rounded
        {"power(9, 0.5)", "3"},
        {"pow(2, 3)", "8"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.formula), c.shown) << c.formula;
    // A negative base with a fractional exponent uses the real power and is refused. "10 ^ 400" is
    // an integer power and raises overflow rather than giving an infinity.
    EXPECT_EQ(ErrorOf("(-8) ^ 0.5"), "Invalid floating point operation");
    EXPECT_EQ(ErrorOf("0 ^ -1"), "Floating point division by zero");
    EXPECT_EQ(ErrorOf("10 ^ 400"), "Floating point overflow");
}

TEST(Parser, OperatorsAndFunctions) {
    // Rounding sends halves to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. div
    // rounds its operand the same way, so 2.5 div 1 is 2. "-3!" gives 1, so the sign is applied
    // before the factorial.
    const std::vector<Case> cases = {
        {"7 div 2", "3"},
        {"-7 div 2", "-3"},
        {"-7 mod 2", "-1"},
        {"2.5 div 1", "2"},  // round(2.5) is 2
        {"round(2.5)", "2"},
        {"round(3.5)", "4"},
        {"round(-2.5)", "-2"},
        {"trunc(-2.7)", "-2"},
        {"3 and 5", "True"},
        {"3 or 4", "7"},
        {"6 xor 3", "5"},
        {"if(2, 10, 20)", "10"},
        {"if(256, 10, 20)", "20"},  // only the low 8 bits count
        {"if(0.4, 10, 20)", "20"},
        {"0.1 + 0.2 = 0.3", "False"},  // the tolerance is far below rounding
        {"1 = 1", "True"},
        {"1 <> 2", "True"},
        {"2 >= 2", "True"},
        {"2 <= 1", "False"},
        {"max(2, 2)", "2"},
        {"min(3, 1)", "1"},
        {"170!", "7.257415615e+306"},
        {"0!", "1"},
        {"-3!", "1"},
        {"sqr(-3)", "9"},
        {"sqrt(16)", "4"},
        {"abs(-2.5)", "2.5"},
        {"exp(0)", "1"},
        {"ln(exp(2))", "2"},
        {"log10(1000)", "3"},
        {"logN(2, 8)", "3"},
        {"LOGN(2, 8)", "3"},
        {"sin(0)", "0"},
        {"cos(0)", "1"},
        {"tan(pi / 4)", "1"},
        {"arctan2(1, 1) * 4", "3.141592654"},
        {"arcsin(1) * 2", "3.141592654"},
        {"radtodeg(pi)", "180"},
        {"degtorad(180)", "3.141592654"},
        {"tanh(0)", "0"},
        {"arccosh(1)", "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.formula), c.shown) << c.formula;
}

TEST(Parser, CompileErrorsCarryTheirMessages) {
    // "1 2" reports its first token. "$100000000" has nine hex digits, more than 32 bits hold.
    // "1e400" fails while the constant is being read, so no formula is stored.
    const std::vector<Case> cases = {
        {"1 2", "1 two space limited variables/constants"},
        {"'a' 'b'", "'a' two space limited variables/constants"},
        {"foo(1)", "foo is an unknown function"},
        {"(1 + 2", "Unequal brackets"},
        {"2 *", "Syntax error: function or operand has too few arguments"},
        {"random()", "Empty brackets ()"},
        {"(1)(2)", "Missing operand between )("},
        {"(1) 2", "Missing operand between ) and constant/variable"},
        {"2 (1)", "Missing operand between constant/variable and ("},
        {"'a' + 'b'", "+ is not a valid string operand"},
        {"1 == 1", "1 two space limited variables/constants"},  // "==" is a variable
        {"(x) && y", "Missing operand between ) and constant/variable"},
        {"random random", "Syntax error in expression random random"},
        {"2e", "'2e' is not a valid floating point value"},
        {"$100000000", "'$100000000' is not a valid integer value"},
        {"1e400", "Floating point overflow"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.formula), c.shown) << c.formula;
}

TEST(Parser, ArithmeticFailuresRaiseInsteadOfInfinities) {
    // Arithmetic raises an error where it would otherwise produce an infinity or NaN. An
    // unassigned variable is the exception: its NaN flows through ordinary arithmetic, but
    // comparisons, rounding, if, max and div refuse it.
    const std::vector<Case> cases = {
        {"1/0", "Floating point division by zero"},
        {"0/0", "Invalid floating point operation"},
        {"ln(0)", "Floating point division by zero"},
        {"ln(-1)", "Invalid floating point operation"},
        {"sqrt(-1)", "Invalid floating point operation"},
        {"arcsin(2)", "Invalid floating point operation"},
        {"arctanh(1)", "Floating point division by zero"},
        {"171!", "Floating point overflow"},
        {"exp(1000)", "Floating point overflow"},
        {"1e308 * 10", "Floating point overflow"},
        {"1 div 0", "Division by zero"},
        {"1 mod 0", "Division by zero"},
        {"logn(1, 5)", "Floating point division by zero"},
        // Operations that need a number refuse an unassigned variable.
        {"x > 1", "Invalid floating point operation"},
        {"round(x)", "Invalid floating point operation"},
        {"if(x, 1, 2)", "Invalid floating point operation"},
        {"max(x, 1)", "Invalid floating point operation"},
        {"x div 2", "Invalid floating point operation"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.formula), c.shown) << c.formula;
}

TEST(Parser, UnassignedVariablesAreNotANumberAndAssignmentsAreSeen) {
    EXPECT_EQ(Show("x + 1"), "nan");
    EXPECT_EQ(Show("-x * 2 + sin(x)"), "nan");
    // The left operand runs first, so the assignment is done before x is read: 3 + 3.
    EXPECT_EQ(Show("(x := 3) + x"), "6");
    EXPECT_EQ(Show("(x := 4) * 0 + x++ + x"), "10");  // 0 + 5 + 5
}

// Any zero exponent gives 1, even for an unassigned NaN base, whichever power form is used. Every
// other exponent keeps the NaN.
TEST(Parser, ThePowerOfZeroIsOneEvenForAnUnassignedBase) {
    const struct { const char* formula; const char* shown; } cases[] = {
        {"x^0", "1"},          // integer power
        {"x^0.0", "1"},        // real power
        {"power(x, 0)", "1"},
        {"intpower(x, 0)", "1"},
        {"x^1", "nan"},
        {"x^0.5", "nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.formula), c.shown) << c.formula;
}

// Both branches of if are evaluated, so a and b are both assigned, and the later formula sees 1 *
// 10 + 2. The if itself yields its first branch.
TEST(Parser, EveryRecordIsEvaluatedWithoutShortCircuit) {
    TExpressionParser parser;
    int both = parser.StoreExpression("if(1, a := 1, b := 2)");
    EXPECT_EQ(parser.TextOf(both), "1");
    EXPECT_EQ(parser.TextOf(parser.StoreExpression("a * 10 + b")), "12");
}

// "set" is compiled while count has no value, yet it reads count's current value each time it is
// evaluated: 10 + 1, then 11 + 1. "read" sees 12 and gives 24 without being stored again. Three
// distinct texts make three entries.
TEST(Parser, VariablesAreSharedByTheParsersExpressionsAndSeenWithoutRecompiling) {
    TExpressionParser parser;
    int set = parser.StoreExpression("count := count + 1");
    int read = parser.StoreExpression("count * 2");
    parser.ValueOf(parser.StoreExpression("count := 10"));
    EXPECT_EQ(parser.ValueOf(set), 11);
    EXPECT_EQ(parser.ValueOf(set), 12);
    EXPECT_EQ(parser.ValueOf(read), 24);
    EXPECT_EQ(parser.Count(), 3);
}

// A text matching a stored one, ignoring case, returns the old index and makes it current. The
// text from the first store is kept, and the unchanged pool size shows that nothing was compiled
// again.
TEST(Parser, StoreFindsATextAgainIgnoringCaseWithoutCompiling) {
    TExpressionParser parser;
    int first = parser.StoreExpression("Max(1, 2) + 3");
    size_t pool = parser.ConstantPoolSize();
    parser.StoreExpression("4 * 5");
    EXPECT_EQ(parser.StoreExpression("max(1, 2) + 3"), first);
    EXPECT_EQ(parser.CurrentIndex(), first);
    EXPECT_EQ(parser.CurrentText(), "Max(1, 2) + 3");
    EXPECT_GT(parser.ConstantPoolSize(), pool);  // only "4 * 5" added constants
    size_t afterBoth = parser.ConstantPoolSize();
    parser.StoreExpression("MAX(1, 2) + 3");
    EXPECT_EQ(parser.ConstantPoolSize(), afterBoth);
}

// Index -1, which empty text returns, reads as NaN instead of raising an error, while an index
// past the end such as 5 raises EParserException. A failed compile adds neither an entry nor
// constants.
TEST(Parser, EmptyTextStoresNothingAndFailedCompilesLeaveTheStore) {
    TExpressionParser parser;
    EXPECT_EQ(parser.StoreExpression(""), -1);
    EXPECT_EQ(parser.CurrentIndex(), -1);
    EXPECT_TRUE(std::isnan(parser.ValueOf(-1)));
    EXPECT_EQ(parser.TextOf(-1), "nan");

    int good = parser.StoreExpression("1 + 1");
    size_t pool = parser.ConstantPoolSize();
    EXPECT_THROW(parser.StoreExpression("1 + (2"), EParserException);
    EXPECT_THROW(parser.StoreExpression("(1 + 2) 3 4 5"), EParserException);
    EXPECT_EQ(parser.Count(), 1);
    EXPECT_EQ(parser.ConstantPoolSize(), pool);
    EXPECT_EQ(parser.TextOf(good), "2");
    EXPECT_THROW(parser.ValueOf(5), EParserException);
}

// ClearAll resets the count, the current index and the constant pool. After it the parser stores
// and evaluates formulas as a new one does.
TEST(Parser, ClearAllEmptiesTheStore) {
    TExpressionParser parser;
    parser.StoreExpression("1 + 2");
    parser.ClearAll();
    EXPECT_EQ(parser.Count(), 0);
    EXPECT_EQ(parser.CurrentIndex(), -1);
    EXPECT_EQ(parser.ConstantPoolSize(), 0u);
    EXPECT_EQ(parser.TextOf(parser.StoreExpression("1 + 2")), "3");
}

// Compile returns the records directly. A wholly constant formula folds to one record that copies
// the result, and booleanResult marks that the result comes from a comparison.
TEST(Parser, ConstantPartsAreFoldedAndVaryingPartsKept) {
    TExpressionParser parser;
    CompiledExpression folded = parser.Compile("sqrt(16) * (2 + 3) > 1");
    ASSERT_EQ(folded.records.size(), 1u);  // the copy of one boolean constant
    EXPECT_TRUE(folded.booleanResult);

    CompiledExpression mixed = parser.Compile("x * (2 + 3)");
    EXPECT_EQ(mixed.records.size(), 1u);  // only the "*"; 2 + 3 became 5
    // A separate parser is used so that turning off optimization leaves "parser" folding. Without
    // folding, both the + and the * remain as records.
    CompiledExpression plain = [] {
        TExpressionParser unoptimized;
        unoptimized.SetOptimize(false);
        return unoptimized.Compile("x * (2 + 3)");
    }();
    EXPECT_EQ(plain.records.size(), 2u);

    // Folding runs the operation once at compile time, so an error there
    // fails the compile.
    EXPECT_THROW(parser.Compile("x + 1 / 0"), EMathError);
}

// The lambda captures draws and next by reference, so reassigning them below changes what later
// evaluations draw: 0.25 * 4 = 1, then 0.75 * 4 = 3.
TEST(Parser, RandomDrawsFromTheGivenSourceOnEveryEvaluation) {
    std::vector<double> draws = {0.25, 0.75, 0.5};
    size_t next = 0;
    TExpressionParser parser(EvalContext{[&] { return draws[next++ % draws.size()]; }});
    int index = parser.StoreExpression("random * 4");
    EXPECT_EQ(parser.ValueOf(index), 1);
    EXPECT_EQ(parser.ValueOf(index), 3);
    // u = 2*0.5-1 = 0 and v = 2*0.75-1 = 0.5 lie in the unit circle.
    draws = {0.5, 0.75};
    // Restarting at the first entry makes randg draw 0.5 and then 0.75, in that order.
    next = 0;
    // s = 0² + 0.5² = 0.25. Because u is 0 the spread term vanishes, so the expected value is
    // exactly the mean, 10.
    double s = 0.25;
    double expected = 10 + 2 * 0 * std::sqrt(-2 * std::log(s) / s);
    EXPECT_DOUBLE_EQ(parser.ValueOf(parser.StoreExpression("randg(10, 2)")), expected);

    TExpressionParser withoutSource;
    EXPECT_THROW(withoutSource.ValueOf(withoutSource.StoreExpression("random")), EMathError);
    // A source that never lands inside the unit circle ends in an error.
    TExpressionParser stuck(EvalContext{[] { return 0.99; }});
    EXPECT_THROW(stuck.ValueOf(stuck.StoreExpression("randg(0, 1)")), EMathError);
}

// pi can be assigned, and the folded assignment runs once at compile time. Later formulas in the
// same parser read 3, so pi * 2 is 6.
TEST(Parser, AssignmentsToConstantsRunOnceWhenFolded) {
    TExpressionParser parser;
    EXPECT_EQ(parser.TextOf(parser.StoreExpression("pi := 3")), "3");
    EXPECT_EQ(parser.TextOf(parser.StoreExpression("pi * 2")), "6");
    TExpressionParser fresh;  // every parser has its own pi
    EXPECT_EQ(fresh.TextOf(fresh.StoreExpression("pi * 2")), "6.283185307");
}
