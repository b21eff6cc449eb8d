// Formulas come from packages and from scripts that build them from variable
// values: whatever they hold must end in an ordinary error, never a crash, a
// hang or runaway memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expr/ParseExpr.h"

using namespace vz;

namespace {

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

std::string Outcome(const std::string& formula) {
    try {
        TExpressionParser parser;
        return parser.TextOf(parser.StoreExpression(formula));
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
}

}  // namespace

TEST(ParserLimits, DeepTreesAreRefusedBeforeTheStackRunsOut) {
    const int deep = 200000;
    const std::string tooDeep = "error: Expression nested too deeply";
    // Nested brackets around operators recurse in the tree builder; a long
    // chain builds a tree as deep as it is long.
    EXPECT_EQ(Outcome(Repeat("1+(", deep) + "1" + Repeat(")", deep)), tooDeep);
    EXPECT_EQ(Outcome(Repeat("sin(", deep) + "1" + Repeat(")", deep)), tooDeep);
    EXPECT_EQ(Outcome("1" + Repeat("+1", deep)), tooDeep);
    EXPECT_EQ(Outcome("x" + Repeat("*x", deep)), tooDeep);
    // Brackets that only enclose are dropped, however many there are.
    EXPECT_EQ(Outcome(Repeat("(", deep) + "7" + Repeat(")", deep)), "7");
    // Within the bound everything works.
    EXPECT_EQ(Outcome("1" + Repeat("+1", 500)), "501");
    EXPECT_EQ(Outcome(Repeat("abs(", 400) + "-2" + Repeat(")", 400)), "2");
}

TEST(ParserLimits, NoMoreThanSixArgumentsReachARecord) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"max(1,2,3,4,5,6,7)", "error: Too many arguments"},
        // The previous result plus six more.
        {"max(1,2) max(1,2,3,4,5,6)", "error: Too many arguments"},
        // Extra arguments within the six slots are computed but not used.
        {"max(1,2,30)", "2"},
        {"max(1,2) max(3,4)", "3"},
    };
    for (const auto& [formula, outcome] : cases) EXPECT_EQ(Outcome(formula), outcome) << formula;
}

TEST(ParserLimits, WordsWithoutAValueAndEmptyPiecesAreSyntaxErrors) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {",", "error: Syntax error in expression ,"},
        {"(,)", "error: Syntax error in expression (,)"},
        {"1 + ,", "error: Syntax error in expression 1 + ,"},
        {"   ", "error: Syntax error in expression    "},
        {"max(1,)", "error: Syntax error in expression max(1,)"},
        {"max(,1)", "error: Syntax error in expression max(,1)"},
        {"sin 1", "error: Syntax error in expression sin 1"},
        {"sin", "error: Syntax error: function or operand has too few arguments"},
        {"not not", "error: Syntax error in expression not not"},
        {"1) + (2", "error: Syntax error in expression 1) + (2"},
        {"'a' + 1", "error: 'a' cannot be used as a number"},
        {"x := 'a'", "error: 'a' cannot be used as a number"},
        {"'a'++", "error: 'a' cannot be used as a number"},
        {"'abc'", "error: 'abc' cannot be used as a number"},
        {"'unterminated", "error: 'unterminated cannot be used as a number"},
    };
    for (const auto& [formula, outcome] : cases) EXPECT_EQ(Outcome(formula), outcome) << formula;
}

TEST(ParserLimits, IntegerEdgesEndInErrorsOrExactResults) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1e300!", "error: Invalid floating point operation"},  // beyond 64 bits
        {"1e18!", "error: Floating point overflow"},            // the loop stops at 171
        {"-9223372036854775808 div -1", "error: Integer overflow"},
        {"-9223372036854775808 mod -1", "0"},
        {"9223372036854775808 div 1", "error: Invalid floating point operation"},
        {"intpower(2, -9223372036854775808)", "0"},
        {"intpower(1, -9223372036854775808)", "1"},
        {"intpower(0.5, -9223372036854775808)", "error: Floating point division by zero"},
        {"intpower(2, 1e18)", "error: Floating point overflow"},
        {"intpower(2, 9223372036854775807)", "error: Invalid floating point operation"},  // 2^63
        {"intpower(0, -1)", "error: Floating point division by zero"},
        {"1e300 ^ 1.0e300", "error: Floating point overflow"},
        {"1e300 ^ 1e300", "error: Invalid floating point operation"},  // integer power
        {"trunc(1e19)", "error: Invalid floating point operation"},
    };
    for (const auto& [formula, outcome] : cases) EXPECT_EQ(Outcome(formula), outcome) << formula;
}
