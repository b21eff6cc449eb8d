#include "script/TextTemplates.h"

#include <algorithm>
#include <exception>

#include "data/IntegerText.h"
#include "expr/ParseExpr.h"

namespace vz {

namespace {

std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsOperatorChar(char c) {
    return c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/';
}

// Replacing `length` bytes of s by `value` keeps s within the size bound.
bool Fits(const std::string& s, size_t length, const std::string& value) {
    return s.size() - length + value.size() <= kMaxExpandedTextSize;
}

}  // namespace

std::string ScriptTexts::ExpandTemplate(const std::string& text) const {
    std::string s = text;
    size_t quotes = static_cast<size_t>(std::count(s.begin(), s.end(), '\''));
    if (quotes > 0 && quotes % 2 == 0) s.erase(std::remove(s.begin(), s.end(), '\''), s.end());
    ExpandPlaceholders(s);
    ExpandBareNames(s);
    return s;
}

// Placeholders are replaced from the left, one at a time, so a value holding
// a placeholder is expanded in turn. A placeholder naming no variable, or a
// "%>" ahead of the first "<%", ends the pass with the text left as it is.
void ScriptTexts::ExpandPlaceholders(std::string& s) const {
    for (int round = 0; round < kMaxTemplateReplacements; ++round) {
        size_t open = s.find("<%");
        size_t close = s.find("%>");
        if (open == std::string::npos || close == std::string::npos || close < open + 2) return;
        if (!sources_.variables) return;
        auto index =
            sources_.variables->Find(std::string_view(s).substr(open + 2, close - open - 2));
        if (!index) return;
        std::string value = sources_.variables->AsText(*index);
        if (!Fits(s, close + 2 - open, value)) return;
        s.replace(open, close + 2 - open, value);
    }
}

// A run of letters (and digits after the first letter) ending at an operator
// character is a variable name when the package has one of that name; its
// first occurrence in the text is replaced and the scan starts over. Blanks
// and other characters neither end nor extend a name.
void ScriptTexts::ExpandBareNames(std::string& s) const {
    if (!sources_.variables) return;
    int restarts = 0;
    std::string token;
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (IsLetter(c) || c == '[' || c == ']' || c == '_') {
            token.push_back(c);
        } else if (IsDigit(c)) {
            if (!token.empty()) token.push_back(c);
        } else if (IsOperatorChar(c)) {
            if (!token.empty()) {
                auto index = sources_.variables->Find(token);
                size_t at = index ? s.find(token) : std::string::npos;
                // A name joined across blanks may not occur in the text at
                // all; starting over would then find it again forever.
                if (at != std::string::npos) {
                    std::string value = sources_.variables->AsText(*index);
                    if (++restarts > kMaxTemplateReplacements || !Fits(s, token.size(), value)) {
                        return;
                    }
                    s.replace(at, token.size(), value);
                    token.clear();
                    i = 0;
                    continue;
                }
            }
            token.clear();
        }
        ++i;
    }
}

int32_t ScriptTexts::EvaluateFormula(const std::string& text) const {
    std::string expanded = ExpandTemplate(text);
    if (expanded.empty()) return 0;
    try {
        TExpressionParser parser(EvalContext{sources_.uniform});
        int index = parser.StoreExpression(expanded);
        return SafeStrToInt(parser.TextOf(index));
    } catch (const std::exception&) {
        if (sources_.dialogs) {
            sources_.dialogs->ShowMessage(std::string(kFormulaErrorMessage) + "\r" + text);
        }
        return 0;
    }
}

bool ScriptTexts::EvaluateCondition(const std::string& text) const {
    try {
        std::string s = text;
        const IScriptVariables* vars = sources_.variables;
        for (size_t i = 0; vars && i < vars->Count(); ++i) {
            int kind = vars->ValueKind(i);
            if (kind != kIntegerValue && kind != kTextValue) continue;
            std::string placeholder = "<%" + Upper(vars->Name(i)) + "%>";
            std::string upper = Upper(s);
            for (int round = 0; round < kMaxTemplateReplacements; ++round) {
                size_t at = upper.find(placeholder);
                if (at == std::string::npos) break;
                std::string value = vars->AsText(i);
                if (kind == kTextValue) value = "'" + value + "'";
                if (!Fits(s, placeholder.size(), value)) break;
                s.replace(at, placeholder.size(), value);
                upper.replace(at, placeholder.size(), Upper(value));
            }
        }
        // Unknown names count as 0. Only a "%>" after the "<%" closes it, so
        // a stray "%>" in front cannot keep this going; each step shortens s.
        for (;;) {
            size_t open = s.find("<%");
            if (open == std::string::npos) break;
            size_t close = s.find("%>", open + 1);
            if (close == std::string::npos) break;
            s.replace(open, close + 2 - open, "0");
        }
        TExpressionParser parser(EvalContext{sources_.uniform});
        int index = parser.StoreExpression(s);
        return Upper(parser.TextOf(index)) == "TRUE";
    } catch (const std::exception&) {
        return false;
    }
}

std::string ScriptTexts::ValueRefText(const std::string& text) const {
    if (text.rfind("<%", 0) != 0) return text;
    size_t close = text.find("%>", 2);
    if (close == std::string::npos || !sources_.variables) return {};
    auto index = sources_.variables->Find(Upper(text.substr(2, close - 2)));
    return index ? sources_.variables->AsText(*index) : std::string();
}

int32_t ScriptTexts::ValueRefNumber(const std::string& text) const {
    if (text.rfind("<%", 0) != 0) return SafeStrToInt(text);
    size_t close = text.find("%>", 2);
    if (close == std::string::npos || !sources_.variables) return 0;
    auto index = sources_.variables->Find(Upper(text.substr(2, close - 2)));
    return index ? sources_.variables->AsInteger(*index) : 0;
}

}  // namespace vz
