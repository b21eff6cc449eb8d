/*
 * Implements the word classes of the formula language: constructors that fix each word's class and
 * operation, and the string comparison words. Value words all share CopyConstant as their
 * operation, which is how IsValueWord recognises them. A string comparison computes its result by
 * reading the text values of its two operand words through Compute. Names are lower-cased on
 * construction, so lookups of lower-cased token text find them.
 */
#include "expr/ParseClass.h"

#include <limits>

#include "expr/ExprErrors.h"

namespace vz {

namespace {

// Only ASCII letters change; other bytes pass through.
std::string Lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// args[0] points at the word's own value storage, set by the linker from ValuePtr, so a variable's
// current value is read at evaluation time.
void CopyConstant(EvalRecord& record) {
    record.result = *record.args[0];
}

TExprWord::TExprWord(std::string name, ExprOperation operation, WordClass wordClass)
    : name_(Lowered(std::move(name))), operation_(operation), class_(wordClass) {}

TDoubleConstant::TDoubleConstant(std::string name, double value)
    : TDoubleConstant(std::move(name), value, WordClass::DoubleConstant) {}

TDoubleConstant::TDoubleConstant(double value)
    : TDoubleConstant(std::string(), value, WordClass::DoubleConstant) {}

// Every TDoubleConstant variant ends here with CopyConstant as its operation, which makes it a
// value word.
TDoubleConstant::TDoubleConstant(std::string name, double value, WordClass wordClass)
    : TExprWord(std::move(name), &CopyConstant, wordClass), value_(value) {}

TConstant::TConstant(std::string name, double value, std::string description)
    : TDoubleConstant(std::move(name), value, WordClass::Constant),
      description_(std::move(description)) {}

TBooleanConstant::TBooleanConstant(double value)
    : TDoubleConstant(std::string(), value, WordClass::BooleanConstant) {}

TGeneratedVariable::TGeneratedVariable(std::string name)
    : TDoubleConstant(std::move(name), kNaN, WordClass::GeneratedVariable) {}

TStringConstant::TStringConstant(std::string token)
    : TExprWord(token, &CopyConstant, WordClass::StringConstant) {
    // One quote is dropped at each end, so 'abc' has text abc. A token too short or missing a
    // quote at either end, such as an unterminated 'abc, keeps its full text.
    if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') {
        text_ = token.substr(1, token.size() - 2);
    } else {
        text_ = std::move(token);
    }
}

TFunction::TFunction(std::string name, std::string description, int argCount,
                     ExprOperation operation)
    : TFunction(std::move(name), std::move(description), argCount, operation, WordClass::Function) {
}

TFunction::TFunction(std::string name, int precedence, int argCount, ExprOperation operation)
    : TFunction(std::move(name), precedence, argCount, operation, WordClass::Function) {}

TFunction::TFunction(std::string name, std::string description, int argCount,
                     ExprOperation operation, WordClass wordClass)
    : TExprWord(std::move(name), operation, wordClass),
      isOperator_(false),
      precedence_(0),
      argCount_(argCount),
      description_(std::move(description)) {
    // More argument slots than kMaxWordArguments would not fit in an EvalRecord.
    if (argCount > kMaxWordArguments) throw EParserException("Too many arguments");
}

TFunction::TFunction(std::string name, int precedence, int argCount, ExprOperation operation,
                     WordClass wordClass)
    : TExprWord(std::move(name), operation, wordClass),
      isOperator_(true),
      precedence_(precedence),
      argCount_(argCount) {
    if (argCount > kMaxWordArguments) throw EParserException("Too many arguments");
}

namespace {

// record.word is set from the node's word when linking, and in this file only
// TSimpleStringFunction installs this operation, so the cast matches.
void ComputeStringFunction(EvalRecord& record) {
    record.result = static_cast<const TSimpleStringFunction*>(record.word)->Compute();
}

// Texts compare byte by byte as unsigned characters.
int CompareBytes(const std::string& a, const std::string& b) {
    return a.compare(b);
}

double StringEqual(const std::string& l, const std::string& r) {
    return l == r ? 1 : 0;
}
double StringGreater(const std::string& l, const std::string& r) {
    return CompareBytes(l, r) > 0 ? 1 : 0;
}
double StringLess(const std::string& l, const std::string& r) {
    return CompareBytes(l, r) < 0 ? 1 : 0;
}
double StringGreaterEqual(const std::string& l, const std::string& r) {
    return CompareBytes(l, r) >= 0 ? 1 : 0;
}
double StringLessEqual(const std::string& l, const std::string& r) {
    return CompareBytes(l, r) <= 0 ? 1 : 0;
}
// Items are split at every comma and not trimmed; the last item is what
// follows the last comma.
double StringIn(const std::string& l, const std::string& r) {
    // 'b' in 'a,b,c' gives 1; 'b' in 'a, b' gives 0 because the item is ' b'; an empty right text
    // is one empty item, matched only by an empty left text.
    size_t start = 0;
    for (;;) {
        size_t comma = r.find(',', start);
        std::string_view item(r.data() + start,
                              (comma == std::string::npos ? r.size() : comma) - start);
        if (item == l) return 1;
        if (comma == std::string::npos) return 0;
        start = comma + 1;
    }
}

// Names arrive lower-cased, so IN written in a formula matches "in".
StringCallback StringComparison(const std::string& name) {
    if (name == "=") return &StringEqual;
    if (name == ">") return &StringGreater;
    if (name == "<") return &StringLess;
    if (name == ">=") return &StringGreaterEqual;
    if (name == "<=") return &StringLessEqual;
    if (name == "in") return &StringIn;
    throw EParserException(name + " is not a valid string operand");
}

}  // namespace

TSimpleStringFunction::TSimpleStringFunction(std::string name, StringCallback callback,
                                             TExprWord* left, TExprWord* right)
    : TSimpleStringFunction(std::move(name), callback, left, right,
                            WordClass::SimpleStringFunction) {}

TSimpleStringFunction::TSimpleStringFunction(std::string name, StringCallback callback,
                                             TExprWord* left, TExprWord* right, WordClass wordClass)
    : TFunction(std::move(name), std::string(), 0, &ComputeStringFunction, wordClass),
      callback_(callback),
      left_(left),
      right_(right) {}

// A comparison varies when either operand does, so folding keeps comparisons on generated
// variables and evaluates those on two string constants once.
bool TSimpleStringFunction::Varies() const {
    return (left_ && left_->Varies()) || (right_ && right_->Varies());
}

// A missing operand reads as the empty text.
double TSimpleStringFunction::Compute() const {
    return callback_(left_ ? left_->TextValue() : std::string(),
                     right_ ? right_->TextValue() : std::string());
}

// StringComparison runs before the base is built, so an unknown name throws before any part of the
// word exists.
TLogicalStringOper::TLogicalStringOper(const std::string& name, TExprWord* left, TExprWord* right)
    : TSimpleStringFunction(name, StringComparison(name), left, right,
                            WordClass::LogicalStringOper) {}

}  // namespace vz
