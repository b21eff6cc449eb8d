// The text functions (41 to 44, 65, 69, 106, 107) and the registration of
// every text, speech, variable and array action.
#include <algorithm>

#include "data/IntegerText.h"
#include "script/ActionsTextGroups.h"
#include "display/CharacterStage.h"
#include "script/ActionContext.h"
#include "script/ScriptRunner.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

using C = ControlResult;

// Stores a value computed only when the target exists.
template <class Compute>
C StoreInto(ActionContext& z, const ActionSlots& p, int target, Compute compute) {
    // compute runs only after the target resolves, so with no target the texts are never read or
    // evaluated.
    TZunaVariable* v = TargetVariable(z, p, target);
    if (v) z.runner.AssignVariable(*v, compute());
    return C::Continue;
}

C MiddleText(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // Slot 1 is the text, slot 2 the 1-based start, slot 3 the count and slot 4 the target.
    return StoreInto(z, p, 4, [&] { return ZunaValue(CopyText(p.Text(1), p.Int(2), p.Int(3))); });
}

C LeftText(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    return StoreInto(z, p, 3, [&] { return ZunaValue(CopyText(p.Text(1), 1, p.Int(2))); });
}

C RightText(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    return StoreInto(z, p, 3, [&] {
        std::string text = p.Text(1);
        int64_t count = p.Int(2);
        // Start = length - count + 1, so "hello" with count 2 starts at 4 and gives "lo". A count
        // longer than the text puts start below 1; CopyText raises it to 1 and the result is the
        // whole text.
        return ZunaValue(CopyText(text, int64_t(text.size()) - count + 1, count));
    });
}

C FindText(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    return StoreInto(z, p, 3, [&] {
        std::string sought = p.Text(1), searched = p.Text(2);
        // Slot 1 is sought in slot 2 and the result is its 1-based position, so "lo" in "hello"
        // gives 4. A missing match gives 0, and an empty sought text also gives 0 instead of 1.
        size_t at = sought.empty() ? std::string::npos : searched.find(sought);
        return ZunaValue(at == std::string::npos ? 0 : int32_t(at + 1));
    });
}

C TextLength(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // Clamped so that a text longer than INT32_MAX cannot wrap to a negative length.
    return StoreInto(
        z, p, 2, [&] { return ZunaValue(int32_t(std::min<size_t>(p.Text(1).size(), INT32_MAX))); });
}

// Variant order: two numbers compare as numbers, two texts as texts (byte by
// byte). A number and a text compare as numbers when the text is an integer
// text, otherwise as texts; an empty slot is 0 beside a number and the empty
// text beside a text.
int CompareValues(const ZunaValue& a, const ZunaValue& b) {
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const int32_t* ia = std::get_if<int32_t>(&a);
    const int32_t* ib = std::get_if<int32_t>(&b);
    const std::string* sa = std::get_if<std::string>(&a);
    const std::string* sb = std::get_if<std::string>(&b);
    if (ia && ib) return sign(*ia, *ib);
    if (sa && sb) return sign(*sa, *sb);
    // Neither side holds a number or a text, so they count as equal.
    if (!ia && !ib && !sa && !sb) return 0;
    if (ia || ib) {
        // One side is a number; the other is a text or empty.
        const std::string* text = sa ? sa : sb;
        // Numeric when the other side is empty, or its text has only digits and minus signs and is
        // not "-" alone. So 12 against "7" compares 12 with 7, while 12 against "abc" compares
        // "12" with "abc" as texts.
        bool numeric =
            !text || (!text->empty() &&
                      text->find_first_not_of("0123456789-") == std::string::npos && *text != "-");
        if (numeric) {
            int64_t x = ia ? *ia : (sa ? SafeStrToInt(*sa) : 0);
            int64_t y = ib ? *ib : (sb ? SafeStrToInt(*sb) : 0);
            return sign(x, y);
        }
    }
    // Both sides are turned to text and compared with std::string ordering.
    return sign(ValueText(a), ValueText(b));
}

C Compare(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    return StoreInto(z, p, 3, [&] {
        int c = CompareValues(p.Value(1), p.Value(2));
        // Maps the sign to result codes: 0 for equal, 1 when the first is greater, 2 when it is
        // smaller.
        return ZunaValue(int32_t(c == 0 ? 0 : c > 0 ? 1 : 2));
    });
}

std::string ChangeCase(std::string text, char from, char to) {
    // Only the 26 letters starting at from are shifted; other bytes, including non-ASCII ones,
    // pass through unchanged.
    for (char& c : text)
        if (c >= from && c <= char(from + 25)) c = char(c - from + to);
    return text;
}

C UpperCase(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    return StoreInto(z, p, 2, [&] { return ZunaValue(ChangeCase(p.Text(1), 'a', 'A')); });
}

C LowerCase(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    return StoreInto(z, p, 2, [&] { return ZunaValue(ChangeCase(p.Text(1), 'A', 'a')); });
}

}  // namespace

std::string CopyText(const std::string& text, int64_t start, int64_t count) {
    if (start < 1) start = 1;
    // CopyText("hello", 0, 2) raises start to 1 and gives "he"; substr then stops at the end of
    // the text on its own.
    if (count < 1 || start > int64_t(text.size())) return {};
    return text.substr(size_t(start - 1), size_t(count));
}

TZunaVariable* TargetVariable(ActionContext& zuna, const ActionSlots& p, int n) {
    int32_t position = p.VarPos(n);
    // A negative slot position means the slot names no variable.
    return position < 0 ? nullptr : zuna.runner.VariableAt(position);
}

void RegisterTextActions(ActionTable& table) {
    // The grouped registrations run first, and then the functions in this file.
    RegisterSpeechActions(table);
    RegisterVariableActions(table);
    RegisterArrayActions(table);
    table.Register(ActionCode::MiddleText, MiddleText);
    table.Register(ActionCode::LeftText, LeftText);
    table.Register(ActionCode::RightText, RightText);
    table.Register(ActionCode::FindText, FindText);
    table.Register(ActionCode::TextLength, TextLength);
    table.Register(ActionCode::Compare, Compare);
    table.Register(ActionCode::UpperCase, UpperCase);
    table.Register(ActionCode::LowerCase, LowerCase);
}

}  // namespace vz
