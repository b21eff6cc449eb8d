/*
 * Turns a formula text into a flat list of evaluation records and runs it. ExpressionCompiler
 * works in fixed stages: it lower-cases and tokenizes the text, rewrites tokens while checking
 * neighbours (unary signs, repeated not, integer powers, string comparisons), pairs brackets,
 * splits the tokens into a tree by precedence, checks argument counts, optionally folds subtrees
 * that do not vary, and links the tree into post-order records whose arguments point at child
 * results or word values. TCustomExpressionParser owns the words and constants those records point
 * at. TExpressionParser caches compiled expressions by lower-cased text and tracks a current one.
 */
#include "expr/ParseExpr.h"

#include <cmath>
#include <deque>
#include <limits>

#include "expr/ExprNumbers.h"

namespace vz {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Every control character counts as blank, not just the space.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f');
}
bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || IsDigit(c);
}

// One comma word is shared by every parser whose separator is ','; FindWord hands it out instead
// of registering a copy per parser.
TComma& DefaultSeparator() {
    static TComma comma(",");
    return comma;
}

}  // namespace

// One compile of one formula text: holds the tokens and the tree while the
// stages run; the parser keeps only the words and the finished list.
class ExpressionCompiler {
public:
    // text_ and s_ are references, so the compiler must not outlive the call that made it; Compile
    // builds and runs it in one expression.
    ExpressionCompiler(TCustomExpressionParser& parser, const std::string& text)
        : parser_(parser), text_(text), s_(parser.settings_) {}

    // The order matters: CheckTokens drops and merges tokens, so bracket pairs are indexed only
    // afterwards, and Fold and Link need a tree whose slots CheckArguments has verified.
    CompiledExpression Run() {
        Tokenize(Lowered(text_));
        CheckTokens();
        FindBracketPairs();
        Node* root = Build(0, static_cast<int>(tokens_.size()), 0);
        CheckArguments(root);
        if (s_.optimize) root = Fold(root);
        return Link(root);
    }

private:
    // Nodes live only for the compile; height feeds the depth limit and varies marks subtrees that
    // Fold must keep.
    struct Node {
        TExprWord* word = nullptr;
        Node* args[kMaxWordArguments] = {};
        int height = 1;
        bool varies = false;
    };

    // --- tokenizer ---

    // After a number's digits: an optional decimal part and exponent.
    size_t ReadFractionAndExponent(const std::string& t, size_t q) const {
        // Nothing here checks that digits follow: '1.e' becomes one token, and ConvertNumberText
        // later rejects it.
        if (q < t.size() && t[q] == s_.decimalSeparator) {
            ++q;
            while (q < t.size() && IsDigit(t[q])) ++q;
        }
        if (q < t.size() && t[q] == 'e') {
            ++q;
            if (q < t.size() && (t[q] == '+' || t[q] == '-')) ++q;
            while (q < t.size() && IsDigit(t[q])) ++q;
        }
        return q;
    }

    // Without a '++' word, '++' splits into two '+' tokens, which CheckTokens can fold as signs.
    bool Holds(const char* name) const { return parser_.FindWord(name) != nullptr; }

    void Tokenize(const std::string& lowered) {
        // Trimmed removes outer blanks of every kind. Inside the text only spaces are skipped, and
        // a character no branch claims becomes a one-character token, dropped if it is blank.
        const std::string t(Trimmed(lowered));
        size_t pos = 0;
        while (pos < t.size()) {
            if (t[pos] == ' ') {
                ++pos;
                continue;
            }
            char c = t[pos];
            char next = pos + 1 < t.size() ? t[pos + 1] : '\0';
            size_t q = pos + 1;
            bool constant = false;
            // After the prefix, hexadecimal digits make a constant, and any decimal part read
            // after them stays in the token, where ConvertHexText rejects it; without a digit the
            // prefix starts a name token instead.
            if (c == s_.hexPrefix) {
                while (q < t.size() && IsHexDigit(t[q])) ++q;
                if (q > pos + 1) {
                    q = ReadFractionAndExponent(t, q);
                    constant = true;
                } else {
                    while (q < t.size() && IsNameChar(t[q])) ++q;
                }
            } else if (c == s_.decimalSeparator || IsDigit(c)) {
                // Starting again at pos lets a token begin with the separator, as in .5, which
                // ReadFractionAndExponent reads as a fraction.
                q = pos;
                while (q < t.size() && IsDigit(t[q])) ++q;
                q = ReadFractionAndExponent(t, q);
                constant = true;
            } else if (c == '\'') {
                size_t close = t.find('\'', pos + 1);
                // An unterminated quote runs to the end of the text.
                q = close == std::string::npos ? t.size() : close + 1;
                constant = true;
            } else if (IsNameStart(c)) {
                while (q < t.size() && IsNameChar(t[q])) ++q;
            } else if (c == '+') {
                if (next == '+' && Holds("++")) q = pos + 2;
            } else if (c == '-') {
                if (next == '-' && Holds("--")) q = pos + 2;
            } else if (c == ':' || c == '!') {
                // ':=' and '!=' become single tokens; any other ':' or '!' stands alone.
                if (next == '=') q = pos + 2;
            } else if (c == '<' || c == '>' || c == '=') {
                // Any pair of these characters, such as '<>' or '>=', becomes one token whether or
                // not a word has that name; an unknown pair becomes a generated variable through
                // WordFor.
                if (next == '<' || next == '=' || next == '>') q = pos + 2;
            } else if (c == '&' || c == '|') {
                if (next == c) q = pos + 2;
            }
            std::string_view token = Trimmed(std::string_view(t).substr(pos, q - pos));
            pos = q;
            if (constant) {
                tokens_.push_back(MakeConstant(token));
            } else if (!token.empty()) {
                tokens_.push_back(WordFor(token));
            }
        }
    }

    TExprWord* MakeConstant(std::string_view token) {
        std::string text(token);
        if (!text.empty() && text.front() == s_.hexPrefix) {
            // Hexadecimal digits become the decimal text of their 32-bit value.
            int32_t value = ConvertHexText(token.substr(1), token);
            // The pooled constant is named by the decimal text, so a prefix followed by ff gives
            // the name 255, and the integer-power check in CheckTokens finds no decimal separator
            // in it.
            return parser_.AddToPool(
                std::make_unique<TDoubleConstant>(std::to_string(value), value));
        }
        if (!text.empty() && text.front() == '\'') {
            return parser_.AddToPool(std::make_unique<TStringConstant>(text));
        }
        // A decimal number keeps its token text as its name, which the integer-power check reads.
        double value = ConvertNumberText(text, s_.decimalSeparator);
        return parser_.AddToPool(std::make_unique<TDoubleConstant>(text, value));
    }

    // A name no word has becomes a generated variable owned by the parser, so the same name in a
    // later formula finds this variable again.
    TExprWord* WordFor(std::string_view name) {
        if (TExprWord* word = parser_.FindWord(name)) return word;
        return parser_.AddWord(std::make_unique<TGeneratedVariable>(std::string(name)));
    }

    // --- token checks ---

    static bool IsLeft(const TExprWord* w) { return w->Kind() == ResultKind::LeftBracket; }
    static bool IsRight(const TExprWord* w) { return w->Kind() == ResultKind::RightBracket; }
    static bool IsSeparator(const TExprWord* w) { return w->Kind() == ResultKind::Separator; }
    static bool IsBinaryOperator(const TExprWord* w) {
        return w->IsOperator() && w->ArgCount() == 2;
    }

    // Only the counts are compared here; bracket order is left to the later stages.
    void CheckTokens() {
        int left = 0;
        int right = 0;
        for (const TExprWord* w : tokens_) {
            if (IsLeft(w)) ++left;
            if (IsRight(w)) ++right;
        }
        if (left != right) throw EParserException("Unequal brackets");

        // Each rewrite runs only when the parser knows every word it needs.
        const TExprWord* minus = parser_.FindWord("-");
        const TExprWord* plus = parser_.FindWord("+");
        const TExprWord* notWord = parser_.FindWord("not");
        TExprWord* negate = parser_.FindWord("-@");
        TExprWord* unaryPlus = parser_.FindWord("+@");
        const TExprWord* power = parser_.FindWord("^");
        TExprWord* intPower = parser_.FindWord("^@");

        // Rewrites stream from the input into a new list: the token before a
        // position is already rewritten, the token after it not yet.
        const std::vector<TExprWord*> in = std::move(tokens_);
        std::vector<TExprWord*>& out = tokens_;
        out.clear();
        out.reserve(in.size());
        const size_t n = in.size();
        for (size_t i = 0; i < n; ++i) {
            TExprWord* t = in[i];
            const TExprWord* prev = out.empty() ? nullptr : out.back();
            auto isSign = [&](const TExprWord* w) {
                return w != nullptr && (w == minus || w == plus);
            };
            // A run of signs after nothing, a separator, '(' or a binary operator becomes one
            // unary word chosen by the count of minuses: in '(-+-2' the run has two, so it becomes
            // '+@'.
            if (isSign(t) && negate && unaryPlus &&
                (!prev || IsSeparator(prev) || IsLeft(prev) || IsBinaryOperator(prev))) {
                size_t j = i;
                size_t minuses = 0;
                while (j < n && isSign(in[j])) {
                    if (in[j] == minus) ++minuses;
                    ++j;
                }
                t = minuses % 2 ? negate : unaryPlus;
                i = j - 1;
            }
            // A run of 'not' collapses by parity: 'not not not x' keeps one 'not', while 'not not
            // x' drops both so x is checked in their place; an even run at the very end stops the
            // loop.
            if (notWord && t == notWord && (!prev || IsLeft(prev) || prev->IsOperator())) {
                size_t j = i;
                while (j < n && in[j] == notWord) ++j;
                if ((j - i) % 2 == 1) {
                    i = j - 1;
                } else {
                    i = j;
                    if (i >= n) break;
                    t = in[i];
                }
            }
            const TExprWord* next = i + 1 < n ? in[i + 1] : nullptr;
            CheckPosition(t, prev, next);
            // A power whose exponent is a constant written without the decimal separator, like
            // x^3, uses the '^@' word instead; x^2.5 keeps '^'.
            if (power && intPower && t == power && next &&
                next->Class() == WordClass::DoubleConstant &&
                next->Name().find(s_.decimalSeparator) == std::string::npos) {
                t = intPower;
            }
            out.push_back(t);
        }
        // This runs after the position checks, so those checks still see the separate string
        // tokens.
        MakeStringComparisons();
    }

    static void CheckPosition(const TExprWord* t, const TExprWord* prev, const TExprWord* next) {
        // Two value words in a row, like 'x y' or '2 3', have no operator between them.
        if (next && t->IsValueWord() && next->IsValueWord()) {
            throw EParserException(t->Name() + " two space limited variables/constants");
        }
        // An unknown name followed by '(' is reported as an unknown function rather than as a
        // variable.
        if (next && t->Class() == WordClass::GeneratedVariable && IsLeft(next)) {
            throw EParserException(t->Name() + " is an unknown function");
        }
        if (next && IsLeft(t) && IsRight(next)) throw EParserException("Empty brackets ()");
        if (next && IsRight(t) && IsLeft(next)) {
            throw EParserException("Missing operand between )(");
        }
        if (next && IsRight(t) && next->IsValueWord()) {
            throw EParserException("Missing operand between ) and constant/variable");
        }
        if (prev && IsLeft(t) && prev->IsValueWord()) {
            throw EParserException("Missing operand between constant/variable and (");
        }
    }

    // A string operand, one word and another string operand become one
    // comparison word; scanned from the right so chains pair up from there.
    void MakeStringComparisons() {
        // For 'a' = 'b' the scan pushes 'b' and '=', then at 'a' replaces both with one comparison
        // word named '=' over 'a' and 'b'. The middle word's name chooses the comparison, and
        // TLogicalStringOper throws for a name that is none. The new word is Boolean, not String,
        // so it never becomes an operand of a further merge.
        std::vector<TExprWord*> reversed;
        reversed.reserve(tokens_.size());
        for (size_t k = tokens_.size(); k-- > 0;) {
            TExprWord* t = tokens_[k];
            size_t m = reversed.size();
            if (t->Kind() == ResultKind::String && m >= 2 &&
                reversed[m - 2]->Kind() == ResultKind::String) {
                TExprWord* middle = reversed[m - 1];
                TExprWord* rightOperand = reversed[m - 2];
                reversed.resize(m - 2);
                reversed.push_back(parser_.AddToPool(
                    std::make_unique<TLogicalStringOper>(middle->Name(), t, rightOperand)));
            } else {
                reversed.push_back(t);
            }
        }
        tokens_.assign(reversed.rbegin(), reversed.rend());
    }

    // pair_ links each bracket index to its partner in both directions; an unmatched bracket keeps
    // -1, which GroupEnd and BuildArguments treat as no group.
    void FindBracketPairs() {
        pair_.assign(tokens_.size(), -1);
        std::vector<int> open;
        for (int k = 0; k < static_cast<int>(tokens_.size()); ++k) {
            if (IsLeft(tokens_[k])) {
                open.push_back(k);
            } else if (IsRight(tokens_[k]) && !open.empty()) {
                pair_[open.back()] = k;
                pair_[k] = open.back();
                open.pop_back();
            }
        }
    }

    // --- tree ---

    [[noreturn]] void ThrowSyntax() const {
        throw EParserException("Syntax error in expression " + text_);
    }

    Node* NewNode(TExprWord* word) {
        // A deque keeps earlier nodes at their addresses as new ones are added, so the Node
        // pointers stored in args stay valid.
        nodes_.emplace_back();
        Node* node = &nodes_.back();
        node->word = word;
        node->varies = word->Varies();
        return node;
    }

    Node* Leaf(TExprWord* word) {
        // Only brackets and separators have no operation.
        if (!word->Operation()) ThrowSyntax();  // a bracket or separator standing alone
        // A string text may only stand inside a comparison; on its own it has no number value.
        if (word->Kind() == ResultKind::String) {
            throw EParserException(word->Name() + " cannot be used as a number");
        }
        return NewNode(word);
    }

    // A node is one level above its deepest argument: a leaf is 1, a+b is 2, and (a+b)*c is 3.
    void Finish(Node* node) {
        for (Node* arg : node->args) {
            if (!arg) continue;
            node->height = std::max(node->height, arg->height + 1);
            node->varies = node->varies || arg->varies;
        }
        if (node->height > kMaxExpressionDepth) ThrowTooDeep();
    }

    [[noreturn]] static void ThrowTooDeep() {
        throw EParserException("Expression nested too deeply");
    }

    // Slots fill from left to right; a seventh argument throws.
    static void Put(Node* node, int& slot, Node* arg) {
        if (slot >= kMaxWordArguments) throw EParserException("Too many arguments");
        node->args[slot++] = arg;
    }

    // The closing bracket of the group opened at k when it lies before `to`;
    // scans jump over whole groups, so nesting costs no rescanning.
    int GroupEnd(int k, int to) const {
        // A partner outside the scanned range, or -1, means the group does not close within range.
        int close = pair_[k];
        return close > k && close < to ? close : -1;
    }

    // The first token from `from` at bracket depth 0 that takes arguments and
    // binds no tighter than `precedence` (-1 for any); -1 when there is none.
    int FindOperator(int from, int to, int precedence) const {
        // A '(' whose group closes within range is skipped in one step; otherwise depth counting
        // takes over until the matching ')'.
        int depth = 0;
        for (int k = from; k < to; ++k) {
            const TExprWord* w = tokens_[k];
            if (IsLeft(w)) {
                int close = depth == 0 ? GroupEnd(k, to) : -1;
                if (close >= 0) {
                    k = close;
                } else {
                    ++depth;
                }
            } else if (IsRight(w)) {
                --depth;
            } else if (depth == 0 && w->TakesArguments() && w->Precedence() >= precedence) {
                return k;
            }
        }
        return -1;
    }

    // Builds a left-to-right chain. The first word taking arguments gets the tokens before it (for
    // an operator) as its first argument, and the tokens up to the next word binding no tighter as
    // its last; that node then becomes the first argument of the next such word. If * binds
    // tighter than +, a*b+c gives +(*(a,b),c), while in a+b*c the search after + skips *, and b*c
    // is built as the right operand of +.
    Node* Build(int lo, int hi, int depth) {
        if (depth > kMaxExpressionDepth) ThrowTooDeep();
        // Only brackets around the whole range are peeled: ((a+b)) becomes a+b, but (a)+(b) stays,
        // because its first '(' pairs with index 2.
        while (hi - lo >= 2 && IsLeft(tokens_[lo]) && pair_[lo] == hi - 1) {
            ++lo;
            --hi;
        }
        // An empty range, such as the middle argument of f(a,,b), is a syntax error.
        if (lo >= hi) ThrowSyntax();
        if (hi - lo == 1) return Leaf(tokens_[lo]);

        Node* previous = nullptr;
        int start = lo;
        for (;;) {
            int at = FindOperator(start, hi, -1);
            if (at < 0) ThrowSyntax();
            Node* node = NewNode(tokens_[at]);
            int slot = 0;
            // The chain built so far is the first argument, so a-b-c groups as (a-b)-c.
            if (previous) Put(node, slot, previous);
            int end;
            if (!node->word->IsOperator()) {
                end = BuildArguments(node, slot, at, hi, depth);
            } else {
                // A unary operator at the start of its range has no left operand.
                if (at > start) Put(node, slot, Build(start, at, depth + 1));
                end = at + 1;
            }
            // Passing the node's precedence leaves words that bind tighter inside the right
            // operand.
            int next = FindOperator(end, hi, node->word->Precedence());
            int stop = next < 0 ? hi : next;
            if (stop > end) Put(node, slot, Build(end, stop, depth + 1));
            Finish(node);
            if (next < 0) return node;
            previous = node;
            start = next;
        }
    }

    // A function's bracketed list, split at its own separators into the
    // following argument slots; returns the position after the ")".
    int BuildArguments(Node* node, int& slot, int at, int hi, int depth) {
        // Each separator at bracket depth 0 inside the list ends one argument, and the ')' ends
        // the last one; in f(a,g(b,c)) the inner group is jumped over, so f gets a and g(b,c).
        int open = at + 1;
        if (open >= hi || !IsLeft(tokens_[open]) || pair_[open] < 0 || pair_[open] >= hi) {
            ThrowSyntax();  // a function name without its argument list
        }
        int close = pair_[open];
        int pieceStart = open + 1;
        int inner = 0;
        for (int k = open + 1; k <= close; ++k) {
            const TExprWord* w = tokens_[k];
            if (k == close || (inner == 0 && IsSeparator(w))) {
                Put(node, slot, Build(pieceStart, k, depth + 1));
                pieceStart = k + 1;
            } else if (IsLeft(w)) {
                int end = inner == 0 ? GroupEnd(k, close) : -1;
                if (end >= 0) {
                    k = end;
                } else {
                    ++inner;
                }
            } else if (IsRight(w)) {
                --inner;
            }
        }
        return close + 1;
    }

    // Every slot below the word's argument count must be filled: 'a+' leaves slot 1 of + empty and
    // throws here.
    static void CheckArguments(const Node* node) {
        for (int k = 0; k < node->word->ArgCount(); ++k) {
            if (!node->args[k]) {
                throw EParserException("Syntax error: function or operand has too few arguments");
            }
        }
        for (const Node* arg : node->args) {
            if (arg) CheckArguments(arg);
        }
    }

    static bool IsValueLeaf(const Node* node) { return node->word->IsValueWord(); }

    // --- folding and linking ---

    Node* Fold(Node* node) {
        // A varying node stays, but its arguments are folded, so in x+2*3 only 2*3 becomes the
        // constant 6. A subtree that does not vary is linked on its own and evaluated once at
        // compile time, so its errors surface from Compile.
        if (node->varies) {
            for (Node*& arg : node->args) {
                if (arg) arg = Fold(arg);
            }
            return node;
        }
        if (IsValueLeaf(node)) return node;
        CompiledExpression part = Link(node);
        double value = parser_.Evaluate(part);
        std::unique_ptr<TExprWord> constant;
        // The folded word keeps the Boolean kind, so TextOf still shows True or False for it.
        if (part.booleanResult) {
            constant = std::make_unique<TBooleanConstant>(value);
        } else {
            constant = std::make_unique<TDoubleConstant>(value);
        }
        return NewNode(parser_.AddToPool(std::move(constant)));
    }

    // Value leaves are read through their word's storage and get no record.
    static int CountRecords(const Node* node) {
        if (IsValueLeaf(node)) return 0;
        int count = 1;
        for (const Node* arg : node->args) {
            if (arg) count += CountRecords(arg);
        }
        return count;
    }

    CompiledExpression Link(Node* root) {
        CompiledExpression out;
        // A formula that is a single value still gets one CopyConstant record, so the list is
        // never empty and back() holds the result.
        if (IsValueLeaf(root)) {
            EvalRecord record;
            record.operation = root->word->Operation();
            record.word = root->word;
            record.context = &parser_.context_;
            record.args[0] = root->word->ValuePtr();
            out.records.push_back(record);
        } else {
            // Reserving the exact count matters: LinkNode keeps pointers to results inside
            // records, and any reallocation would leave them dangling.
            out.records.reserve(CountRecords(root));
            LinkNode(root, out.records);
        }
        out.booleanResult = out.records.back().word->Kind() == ResultKind::Boolean;
        return out;
    }

    // Arguments are linked before their node is pushed, so records come in post-order and a
    // forward pass computes each argument before its user; the returned pointer is where the
    // parent reads this node's result.
    double* LinkNode(Node* node, std::vector<EvalRecord>& records) {
        EvalRecord record;
        for (int k = 0; k < kMaxWordArguments; ++k) {
            Node* arg = node->args[k];
            if (!arg) continue;
            record.args[k] = IsValueLeaf(arg) ? arg->word->ValuePtr() : LinkNode(arg, records);
        }
        record.operation = node->word->Operation();
        record.word = node->word;
        record.context = &parser_.context_;
        records.push_back(record);
        return &records.back().result;
    }

    TCustomExpressionParser& parser_;
    const std::string& text_;
    const ParserSettings& s_;
    std::vector<TExprWord*> tokens_;
    std::vector<int> pair_;
    std::deque<Node> nodes_;
};

// --- TCustomExpressionParser ---

TCustomExpressionParser::TCustomExpressionParser(EvalContext context, ParserSettings settings)
    : context_(std::move(context)), settings_(settings) {}

TCustomExpressionParser::~TCustomExpressionParser() = default;

// Records of compiled expressions point into these constants, so expressions that use them must be
// dropped first, as TExpressionParser::ClearAll does.
void TCustomExpressionParser::ClearAll() {
    constantPool_.clear();
}

// Standard words come first and so shadow any own word of the same name; the shared comma is
// offered only while the separator is ','.
TExprWord* TCustomExpressionParser::FindWord(std::string_view name) const {
    if (standardWords_) {
        if (TExprWord* word = FindStandardWord(name)) return word;
        if (settings_.argumentSeparator == ',' && name == ",") return &DefaultSeparator();
    }
    if (ownWords_.empty()) return nullptr;
    auto it = ownWords_.find(std::string(name));
    return it == ownWords_.end() ? nullptr : it->second.get();
}

TExprWord* TCustomExpressionParser::AddWord(std::unique_ptr<TExprWord> word) {
    // A name already known, standard or own, returns the existing word, and the new one is
    // destroyed with its unique_ptr.
    if (TExprWord* existing = FindWord(word->Name())) return existing;
    TExprWord* kept = word.get();
    ownWords_.emplace(kept->Name(), std::move(word));
    return kept;
}

// Pooled words are never deduplicated; each one stays until ClearAll or until a failed compile is
// rolled back.
TExprWord* TCustomExpressionParser::AddToPool(std::unique_ptr<TExprWord> word) {
    constantPool_.push_back(std::move(word));
    return constantPool_.back().get();
}

CompiledExpression TCustomExpressionParser::Compile(const std::string& text) {
    // Constants of a failed compile are referenced by nothing: drop them so a
    // parser fed bad formulas again and again does not grow.
    size_t poolSize = constantPool_.size();
    try {
        return ExpressionCompiler(*this, text).Run();
    } catch (...) {
        // Only the pool is rolled back; generated variables that the failed formula added stay
        // registered.
        constantPool_.resize(poolSize);
        throw;
    }
}

double TCustomExpressionParser::Evaluate(CompiledExpression& expression) const {
    // Records run in the order Link pushed them, so each argument is ready before its user, and
    // the last record is the root.
    for (EvalRecord& record : expression.records) record.operation(record);
    return expression.records.back().result;
}

// --- TExpressionParser ---

TExpressionParser::TExpressionParser(EvalContext context, ParserSettings settings)
    : TCustomExpressionParser(std::move(context), settings) {
    RegisterStandardWords();
}

TExpressionParser::~TExpressionParser() {
    ClearAll();
}

void TExpressionParser::RegisterStandardWords() {
    UseStandardVocabulary();
    // A ',' separator comes from the shared word in FindWord; any other separator gets its own
    // comma word.
    if (Settings().argumentSeparator != ',') {
        AddWord(std::make_unique<TComma>(std::string(1, Settings().argumentSeparator)));
    }
    AddWord(std::make_unique<TConstant>("pi", kPi, kPiDescription));
}

std::string TExpressionParser::CurrentText() const {
    return current_ >= 0 && current_ < Count() ? store_[current_].text : std::string();
}

void TExpressionParser::ClearAll() {
    store_.clear();
    index_.clear();
    current_ = -1;
    TCustomExpressionParser::ClearAll();
}

// The cache key is the lower-cased text, so 'X+1' and 'x+1' share one entry, which keeps the text
// as first given. Empty text yields -1, and a failing Compile throws before anything is stored or
// current_ changes.
int TExpressionParser::StoreExpression(const std::string& text) {
    if (text.empty()) {
        current_ = -1;
        return -1;
    }
    std::string key = Lowered(text);
    auto it = index_.find(key);
    if (it != index_.end()) {
        current_ = it->second;
        return current_;
    }
    CompiledExpression compiled = Compile(text);
    store_.push_back(Entry{text, std::move(compiled)});
    current_ = Count() - 1;
    index_.emplace(std::move(key), current_);
    return current_;
}

TExpressionParser::Entry& TExpressionParser::At(int index) {
    // Negative indexes never arrive here from ValueOf, which returns not-a-number for them first.
    if (index >= Count()) {
        throw EParserException("Expression index out of range (" + std::to_string(index) + ")");
    }
    return store_[index];
}

double TExpressionParser::ValueOf(int index) {
    // -1 is what StoreExpression returns for an empty text.
    if (index < 0) return kNaN;
    Entry& entry = At(index);
    // The entry is marked current so TextOf reads the boolean flag of the entry just evaluated.
    current_ = index;
    return Evaluate(entry.expression);
}

std::string TExpressionParser::TextOf(int index) {
    double value = ValueOf(index);
    bool boolean = current_ >= 0 && store_[current_].expression.booleanResult;
    // Boolean results are shown with a tolerance: 0.05 prints False, 1.0 prints True, and 2 falls
    // through to the number format.
    if (boolean && value > -0.1 && value < 0.1) return "False";
    if (boolean && value > 0.9 && value < 1.1) return "True";
    return FormatGeneral10(value);
}

}  // namespace vz
