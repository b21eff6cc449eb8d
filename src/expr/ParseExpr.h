#pragma once
// The formula compiler and evaluator. A formula text is lower-cased,
// tokenized into words, checked, built into a tree by operator precedence,
// folded where nothing varies, and linked into a flat list of evaluation
// records. TExpressionParser adds a store of compiled formulas keyed by text.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "expr/ExprErrors.h"
#include "expr/ParseClass.h"

namespace vz {

// A compiled formula: records in evaluation order. Records point at each
// other's results, so the list never grows once linked (moving the vector
// keeps its buffer).
struct CompiledExpression {
    std::vector<EvalRecord> records;
    // The last record applies a word of kind Boolean.
    bool booleanResult = false;
};

struct ParserSettings {
    char hexPrefix = '$';
    // The locale's separators on Windows; this system's formulas use these.
    char decimalSeparator = '.';
    char argumentSeparator = ',';
    bool optimize = true;
};

// Deeper trees than this (nested brackets, long operator chains) are refused
// so compiling, folding and linking never exhaust the stack.
inline constexpr int kMaxExpressionDepth = 1000;

class TCustomExpressionParser {
public:
    explicit TCustomExpressionParser(EvalContext context = {}, ParserSettings settings = {});
    virtual ~TCustomExpressionParser();
    TCustomExpressionParser(const TCustomExpressionParser&) = delete;
    TCustomExpressionParser& operator=(const TCustomExpressionParser&) = delete;

    virtual void RegisterStandardWords() {}
    virtual std::string CurrentText() const { return {}; }
    virtual void ClearAll();

    // Compiles a formula; errors propagate and leave the parser as it was
    // (apart from new variables, which belong to the word list for good).
    CompiledExpression Compile(const std::string& text);
    // Runs every record of the list in order; the value is the last result.
    double Evaluate(CompiledExpression& expression) const;

    // A word of the word list by its (lower-case) name, or none.
    TExprWord* FindWord(std::string_view name) const;
    // Adds a word unless one of that name is present; returns the word kept.
    TExprWord* AddWord(std::unique_ptr<TExprWord> word);

    const ParserSettings& Settings() const { return settings_; }
    void SetOptimize(bool on) { settings_.optimize = on; }
    size_t ConstantPoolSize() const { return constantPool_.size(); }

protected:
    void UseStandardVocabulary() { standardWords_ = true; }
    TExprWord* AddToPool(std::unique_ptr<TExprWord> word);

private:
    friend class ExpressionCompiler;

    EvalContext context_;
    ParserSettings settings_;
    bool standardWords_ = false;
    std::unordered_map<std::string, std::unique_ptr<TExprWord>> ownWords_;
    std::vector<std::unique_ptr<TExprWord>> constantPool_;
};

class TExpressionParser : public TCustomExpressionParser {
public:
    explicit TExpressionParser(EvalContext context = {}, ParserSettings settings = {});
    ~TExpressionParser() override;

    void RegisterStandardWords() override;
    std::string CurrentText() const override;
    void ClearAll() override;

    // Compiles and stores a formula, or finds it stored already (ignoring
    // letter case); returns its index, -1 for an empty text.
    int StoreExpression(const std::string& text);
    // Evaluates a stored formula; not-a-number for a negative index.
    double ValueOf(int index);
    // As ValueOf, shown as text: "True"/"False" for a boolean result near 1
    // or 0, else up to 10 significant digits.
    std::string TextOf(int index);

    int CurrentIndex() const { return current_; }
    int Count() const { return static_cast<int>(store_.size()); }

private:
    struct Entry {
        std::string text;
        CompiledExpression expression;
    };
    Entry& At(int index);

    std::vector<Entry> store_;
    std::unordered_map<std::string, int> index_;  // lower-cased text -> entry
    int current_ = -1;
};

}  // namespace vz
