#pragma once
// The words of the formula language: every token is a TExprWord. A word has a
// name, an operation that computes an evaluation record's result from its
// argument values, and answers the questions the parser asks of it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vz {

enum class ResultKind : uint8_t {
    Number = 0,
    Boolean = 1,
    String = 2,
    LeftBracket = 3,
    RightBracket = 4,
    Separator = 5,
};

// The concrete class of a word, for the few places where the parser must tell
// a plain number constant from its subclasses.
enum class WordClass : uint8_t {
    DoubleConstant,
    Constant,
    BooleanConstant,
    GeneratedVariable,
    StringConstant,
    LeftBracket,
    RightBracket,
    Comma,
    Function,
    VaryingFunction,
    BooleanFunction,
    SimpleStringFunction,
    LogicalStringOper,
};

// What an evaluation may draw on besides its arguments: the process-wide
// uniform random source behind "random" and "randg" (values in [0, 1)).
struct EvalContext {
    std::function<double()> uniform;
};

class TExprWord;
struct EvalRecord;
using ExprOperation = void (*)(EvalRecord& record);

inline constexpr int kMaxWordArguments = 6;

// One node of a compiled expression. Arguments point either at another
// record's result or straight at a constant's or variable's value, so
// evaluating copies no operands and a variable's new value is seen at once.
struct EvalRecord {
    ExprOperation operation = nullptr;
    double result = 0;
    const TExprWord* word = nullptr;
    const EvalContext* context = nullptr;
    double* args[kMaxWordArguments] = {};
};

// The operation of every value word: the result is the value argument 0 points at.
void CopyConstant(EvalRecord& record);

class TExprWord {
public:
    TExprWord(std::string name, ExprOperation operation, WordClass wordClass);
    virtual ~TExprWord() = default;
    TExprWord(const TExprWord&) = delete;
    TExprWord& operator=(const TExprWord&) = delete;

    const std::string& Name() const { return name_; }
    ExprOperation Operation() const { return operation_; }
    WordClass Class() const { return class_; }

    virtual bool IsOperator() const { return false; }
    virtual std::string TextValue() const { return {}; }
    virtual bool Varies() const { return false; }
    virtual ResultKind Kind() const { return ResultKind::Number; }
    virtual int ArgCount() const { return 0; }
    virtual std::string Description() const { return {}; }
    // The word's own number storage, or none.
    virtual double* ValuePtr() { return nullptr; }
    // How tightly an operator binds (smaller binds tighter); 0 for functions.
    virtual int Precedence() const { return 0; }

    bool IsValueWord() const { return operation_ == &CopyConstant; }
    bool TakesArguments() const { return ArgCount() > 0; }

private:
    std::string name_;
    ExprOperation operation_;
    WordClass class_;
};

class TDoubleConstant : public TExprWord {
public:
    // A constant read from the formula: the name is its token text.
    TDoubleConstant(std::string name, double value);
    // A constant without a text (a folded result).
    explicit TDoubleConstant(double value);
    double* ValuePtr() override { return &value_; }
    double Value() const { return value_; }

protected:
    TDoubleConstant(std::string name, double value, WordClass wordClass);

private:
    double value_;
};

class TConstant : public TDoubleConstant {
public:
    TConstant(std::string name, double value, std::string description);
    std::string Description() const override { return description_; }

private:
    std::string description_;
};

class TBooleanConstant : public TDoubleConstant {
public:
    explicit TBooleanConstant(double value);
    ResultKind Kind() const override { return ResultKind::Boolean; }
};

// A name the word list did not know: a variable of the parser, not-a-number
// until something assigns it.
class TGeneratedVariable : public TDoubleConstant {
public:
    explicit TGeneratedVariable(std::string name);
    bool Varies() const override { return true; }
    std::string TextValue() const override { return text_; }
    ResultKind Kind() const override { return kind_; }
    void SetText(std::string text) { text_ = std::move(text); }
    void SetKind(ResultKind kind) { kind_ = kind; }

private:
    std::string text_;
    ResultKind kind_ = ResultKind::Number;
};

// A quoted text; it has no number value and only serves string comparisons.
class TStringConstant : public TExprWord {
public:
    explicit TStringConstant(std::string token);
    std::string TextValue() const override { return text_; }
    ResultKind Kind() const override { return ResultKind::String; }

private:
    std::string text_;
};

class TLeftBracket : public TExprWord {
public:
    TLeftBracket() : TExprWord("(", nullptr, WordClass::LeftBracket) {}
    ResultKind Kind() const override { return ResultKind::LeftBracket; }
};

class TRightBracket : public TExprWord {
public:
    TRightBracket() : TExprWord(")", nullptr, WordClass::RightBracket) {}
    ResultKind Kind() const override { return ResultKind::RightBracket; }
};

class TComma : public TExprWord {
public:
    explicit TComma(std::string name) : TExprWord(std::move(name), nullptr, WordClass::Comma) {}
    ResultKind Kind() const override { return ResultKind::Separator; }
};

class TFunction : public TExprWord {
public:
    // A function written name(arguments); never an operator.
    TFunction(std::string name, std::string description, int argCount, ExprOperation operation);
    // An operator with its precedence.
    TFunction(std::string name, int precedence, int argCount, ExprOperation operation);

    bool IsOperator() const override { return isOperator_; }
    int ArgCount() const override { return argCount_; }
    int Precedence() const override { return precedence_; }
    std::string Description() const override { return description_; }

protected:
    TFunction(std::string name, std::string description, int argCount, ExprOperation operation,
              WordClass wordClass);
    TFunction(std::string name, int precedence, int argCount, ExprOperation operation,
              WordClass wordClass);

private:
    bool isOperator_;
    int precedence_;
    int argCount_;
    std::string description_;
};

class TVaryingFunction : public TFunction {
public:
    TVaryingFunction(std::string name, std::string description, int argCount,
                     ExprOperation operation)
        : TFunction(std::move(name), std::move(description), argCount, operation,
                    WordClass::VaryingFunction) {}
    bool Varies() const override { return true; }
};

class TBooleanFunction : public TFunction {
public:
    TBooleanFunction(std::string name, int precedence, int argCount, ExprOperation operation)
        : TFunction(std::move(name), precedence, argCount, operation, WordClass::BooleanFunction) {}
    ResultKind Kind() const override { return ResultKind::Boolean; }
};

// Two texts in, a number out: the operands are words whose text values are read.
using StringCallback = double (*)(const std::string& left, const std::string& right);

class TSimpleStringFunction : public TFunction {
public:
    TSimpleStringFunction(std::string name, StringCallback callback, TExprWord* left,
                          TExprWord* right);
    bool Varies() const override;
    double Compute() const;

protected:
    TSimpleStringFunction(std::string name, StringCallback callback, TExprWord* left,
                          TExprWord* right, WordClass wordClass);

private:
    StringCallback callback_;
    TExprWord* left_;
    TExprWord* right_;
};

// A comparison of two string operands, chosen by the operator's name.
class TLogicalStringOper : public TSimpleStringFunction {
public:
    // Throws EParserException for a name that is no string comparison.
    TLogicalStringOper(const std::string& name, TExprWord* left, TExprWord* right);
    ResultKind Kind() const override { return ResultKind::Boolean; }
};

// The standard vocabulary shared by every parser: brackets, the operators and
// the functions. None of these words holds state, so one set serves all
// parsers; "pi" and the separator are per parser (pi can be assigned to).
TExprWord* FindStandardWord(std::string_view name);
// Every standard word in registration order.
void ForEachStandardWord(const std::function<void(const TExprWord&)>& visit);

inline constexpr double kPi = 3.141592653589793;
inline constexpr const char* kPiDescription = "pi = 3.1415926535897932385";

}  // namespace vz
