/*
 * Checks the expression language's vocabulary: how TFunction words normalise their names and limit
 * their arguments, what the shared standard words report to the parser, how string constants and
 * string comparisons behave, and how number texts are converted and printed. Each test builds
 * words or calls the conversion functions directly and compares the answers with fixed
 * expectations. A change in a precedence, an argument count or a printed format therefore fails
 * here before it reaches parsing.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "expr/ExprNumbers.h"
#include "expr/ParseClass.h"
#include "expr/ParseExpr.h"

using namespace vz;

TEST(Words, NamesAreLowerCasedAndSevenArgumentsRefused) {
    // The name is stored lower-cased, so "logN" is found as "logn"; a plain function is not an
    // operator and has precedence 0.
    TFunction logN("logN", "logarithm base x of y", 2, nullptr);
    EXPECT_EQ(logN.Name(), "logn");
    EXPECT_FALSE(logN.IsOperator());
    EXPECT_EQ(logN.Precedence(), 0);
    // Both constructor forms throw for seven arguments, while six is accepted, so six is the
    // largest count a word may take.
    EXPECT_THROW(TFunction("seven", "", 7, nullptr), EParserException);
    EXPECT_THROW(TFunction("@7", 10, 7, nullptr), EParserException);
    EXPECT_NO_THROW(TFunction("six", "", 6, nullptr));
}

TEST(Words, TheStandardVocabularyAnswersTheParsersQuestions) {
    struct Expect {
        const char* name;
        bool isOperator;
        int args;
        int precedence;
        ResultKind kind;
        bool varies;
    };
    // One row per standard word: precedences run from 5 for "++" up to 200 for ":=", comparisons
    // and logic words give Boolean results, and in this table only the two random functions vary
    // between evaluations.
    const Expect table[] = {
        {"!", true, 1, 10, ResultKind::Number, false},
        {"++", true, 1, 5, ResultKind::Number, false},
        {"-@", true, 1, 10, ResultKind::Number, false},
        {"^@", true, 2, 20, ResultKind::Number, false},
        {"div", true, 2, 30, ResultKind::Number, false},
        {"-", true, 2, 40, ResultKind::Number, false},
        {">=", true, 2, 50, ResultKind::Boolean, false},
        {"in", true, 2, 10, ResultKind::Boolean, false},
        {"not", true, 1, 60, ResultKind::Boolean, false},
        {"xor", true, 2, 70, ResultKind::Boolean, false},
        {":=", true, 2, 200, ResultKind::Number, false},
        {"random", false, 0, 0, ResultKind::Number, true},
        {"randg", false, 2, 0, ResultKind::Number, true},
        {"if", false, 3, 0, ResultKind::Number, false},
        {"logn", false, 2, 0, ResultKind::Number, false},
        {"(", false, 0, 0, ResultKind::LeftBracket, false},
        {")", false, 0, 0, ResultKind::RightBracket, false},
    };
    for (const auto& e : table) {
        const TExprWord* w = FindStandardWord(e.name);
        ASSERT_NE(w, nullptr) << e.name;
        EXPECT_EQ(w->IsOperator(), e.isOperator) << e.name;
        EXPECT_EQ(w->ArgCount(), e.args) << e.name;
        EXPECT_EQ(w->Precedence(), e.precedence) << e.name;
        EXPECT_EQ(w->Kind(), e.kind) << e.name;
        EXPECT_EQ(w->Varies(), e.varies) << e.name;
    }
    EXPECT_EQ(FindStandardWord("cosh")->Description(), "hyperbolic sine of an angle in rad");
    EXPECT_EQ(FindStandardWord("pi"), nullptr);  // pi belongs to each parser

    std::set<std::string> functions;
    // Collects each word that takes arguments and is not an operator; the std::set also drops any
    // repeated name, so the count is of distinct names.
    ForEachStandardWord([&](const TExprWord& w) {
        if (w.TakesArguments() && !w.IsOperator()) functions.insert(w.Name());
    });
    EXPECT_EQ(functions.size(), 31u);  // every function of the language but "random"

    // A parser instance also answers for words the standard vocabulary lacks, such as pi, and
    // knows the "," separator.
    TExpressionParser parser;
    const TExprWord* pi = parser.FindWord("pi");
    ASSERT_NE(pi, nullptr);
    EXPECT_EQ(pi->Description(), "pi = 3.1415926535897932385");
    EXPECT_EQ(parser.FindWord(",")->Kind(), ResultKind::Separator);
}

TEST(Words, StringConstantsAndComparisons) {
    // Quotes are stripped only when the text both opens and closes with one; the unclosed constant
    // keeps its text as written, and a string constant has no numeric value pointer.
    TStringConstant quoted("'abc'");
    TStringConstant open("'abc");
    EXPECT_EQ(quoted.TextValue(), "abc");
    EXPECT_EQ(quoted.Name(), "'abc'");
    EXPECT_EQ(open.TextValue(), "'abc");
    EXPECT_EQ(quoted.ValuePtr(), nullptr);

    // Both operands are bound at construction, so the operator reports no arguments left to take;
    // with two constants its result cannot vary.
    TLogicalStringOper in("in", &quoted, &open);
    EXPECT_EQ(in.Kind(), ResultKind::Boolean);
    EXPECT_FALSE(in.Varies());
    EXPECT_EQ(in.ArgCount(), 0);
    // "<>" is refused as a string comparison and throws a parser exception.
    EXPECT_THROW(TLogicalStringOper("<>", &quoted, &open), EParserException);

    // Bytes above 127 sort after ASCII (unsigned comparison).
    TStringConstant high("'\xe9'");
    TStringConstant low("'z'");
    // A true comparison computes to 1.
    EXPECT_EQ(TLogicalStringOper(">", &high, &low).Compute(), 1);

    // One operand being a generated variable is enough for the whole comparison to vary.
    TGeneratedVariable var("Name");
    TLogicalStringOper varies("=", &quoted, &var);
    EXPECT_TRUE(varies.Varies());
}

TEST(Words, NumberTextsAndTheGeneralFormat) {
    // The second argument is the decimal separator: "1,5" reads as 1.5 because ',' is given.
    EXPECT_EQ(ConvertNumberText("1.5e3", '.'), 1500);
    EXPECT_EQ(ConvertNumberText("1,5", ','), 1.5);
    // A lone separator and an exponent sign without digits both throw a conversion error.
    EXPECT_THROW(ConvertNumberText(".", '.'), EConvertError);
    EXPECT_THROW(ConvertNumberText("1e+", '.'), EConvertError);
    // A decimal far smaller than the smallest double reads as 0 instead of throwing.
    EXPECT_EQ(ConvertNumberText("0.000000000000000000000000000000000000000000000000000000000000"
                                "00000000000000000000000000000000000000000000000000000000000000"
                                "00000000000000000000000000000000000000000000000000000000000000"
                                "00000000000000000000000000000000000000000000000000000000000000"
                                "00000000000000000000000000000000000000000000000000000000000000"
                                "000000000000000000000000000000000000000000000000000001",
                                '.'),
              0);
    // Hex text is read as a 32-bit pattern, so 80000000 wraps to the smallest int32, -2147483648;
    // the second argument is the whole text as written.
    EXPECT_EQ(ConvertHexText("7fffffff", "$7fffffff"), 2147483647);
    EXPECT_EQ(ConvertHexText("80000000", "$80000000"), -2147483647 - 1);

    // Ten significant digits: 0.1 + 0.2 is 0.30000000000000004 and prints "0.3"; 1234567890 fits
    // in ten digits, but 12345678901 needs eleven, so it switches to exponent form, rounded to
    // 1.234567890 with the trailing zero dropped.
    EXPECT_EQ(FormatGeneral10(0.1 + 0.2), "0.3");
    EXPECT_EQ(FormatGeneral10(1234567890), "1234567890");
    EXPECT_EQ(FormatGeneral10(12345678901.0), "1.23456789e+10");
    // Small values use exponent form with at least two exponent digits.
    EXPECT_EQ(FormatGeneral10(1e-5), "1e-05");
    EXPECT_EQ(FormatGeneral10(-2.5), "-2.5");
}
