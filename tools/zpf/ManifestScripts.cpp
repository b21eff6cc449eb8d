// Actions and their parameter items.
#include <algorithm>
#include <cctype>
#include <climits>
#include <vector>

#include "ManifestEntry.h"
#include "ManifestParts.h"
#include "expr/ParseExpr.h"
#include "package/ActionCodes.h"

namespace zpf {

// Which bytes follow each parameter tag (the runner decodes them the same way).
Carry CarryOfTag(int64_t tag) {
    // Tags not listed here (for example 3, 4, 10 and 11, which the "empty" kind uses) carry
    // nothing. For example, tag 16 carries a zero-terminated text, and tag 65535 (the "value_of"
    // kind) carries a variable id.
    switch (tag) {
        case 0:
        case 8:
        case 12:
        case 21:
        case 26:
            return Carry::Int32;
        case 1:
        case 2:
        case 5:
        case 6:
        case 17:
        case 27:
        case 15:
        case 20:
        case 16:
            return Carry::Text;
        case 7:
        case 9:
        case 19:
        case 22:
        case 23:
        case 24:
        case 25:
        case 28:
            return Carry::Byte;
        case 13:
        case 14:
        case 18:
        case 65535:
            return Carry::VariableId;
        default:
            return Carry::Nothing;
    }
}

namespace {

// The name table that an item's value must resolve against, if any.
enum class Ref { None, Script, Form, Animation, Sound, PlayList, Variable };

// `key` is the JSON key that names the kind. `defaultTag` is written when no "tag" is given. `ref`
// chooses the name check.
struct ItemKind {
    const char* key;
    int32_t defaultTag;
    std::vector<int32_t> tags;  // tags the item may be stored with
    Ref ref;
};

const std::vector<ItemKind>& ItemKinds() {
    // The order matters: WriteItem lists the keys in this order in its error message, and
    // ItemFamily returns the first key it finds. Each kind's tags fall in a single CarryOfTag
    // group, so any allowed tag writes the right payload. For example, integer, script and form
    // are all Int32, and the "empty" tags carry nothing. The animation, sound and playlist kinds
    // also accept 15, which carries text.
    static const std::vector<ItemKind> kinds = {
        {"integer", 0, {0, 8, 12, 21, 26}, Ref::None},
        {"script", 0, {0, 8, 12, 21, 26}, Ref::Script},
        {"form", 0, {0, 8, 12, 21, 26}, Ref::Form},
        {"text", 1, {1, 2, 5, 6, 17, 27}, Ref::None},
        {"animation", 1, {1, 2, 5, 6, 17, 27, 15}, Ref::Animation},
        {"sound", 1, {1, 2, 5, 6, 17, 27, 15}, Ref::Sound},
        {"playlist", 1, {1, 2, 5, 6, 17, 27, 15}, Ref::PlayList},
        {"template", 15, {15, 20}, Ref::None},
        {"formula", 16, {16}, Ref::None},
        {"byte", 7, {7, 9, 19, 22, 23, 24, 25, 28}, Ref::None},
        {"variable", 13, {13, 14, 18}, Ref::Variable},
        {"value_of", 65535, {65535}, Ref::Variable},
        {"empty", 3, {3, 4, 10, 11}, Ref::None},
    };
    return kinds;
}

// Every "<%NAME%>" in a text must name a variable; a typo would silently
// expand to nothing (or 0) when the character runs.
void CheckPlaceholders(const Entry& item, const char* key, const std::string& text,
                       const NameTables& names) {
    size_t pos = 0;
    while ((pos = text.find("<%", pos)) != std::string::npos) {
        size_t end = text.find("%>", pos + 2);
        // An unterminated "<%" ends the check, so the rest of the text goes unexamined.
        if (end == std::string::npos) return;
        std::string name = text.substr(pos + 2, end - pos - 2);
        // The name is upper-cased before the lookup, so "<%Mood%>" is checked as "MOOD".
        if (!names.variables.count(Upper(name)))
            item.Fail(key, "unknown variable " + Quoted(name) + " in <%" + name + "%>");
        // Resumes after "%>", so a later placeholder on the same text is checked too.
        pos = end + 2;
    }
}

}  // namespace

void CheckAnimationRef(const Entry& item, const char* key, const std::string& name,
                       const NameTables& names) {
    // Compared upper-cased, so animation names and the special forms match in any case.
    std::string n = Upper(name);
    if (names.animations.count(n)) return;
    // These two fixed forms need no table lookup.
    if (n == "<RANDOM FROM ALL EVENT>" || n == "<RANDOM FROM SAME EVENT>") return;
    // "<<RANDOM:" is nine characters and ">>" is two, so eleven is the shortest valid form. The
    // play list name is cut from the original `name`, so its case is kept. For example,
    // "<<random:Walk>>" has size 15, and substr(9, 4) gives "Walk".
    if (n.rfind("<<RANDOM:", 0) == 0 && n.size() >= 11 && n.ends_with(">>")) {
        Resolve(item, key, name.substr(9, name.size() - 11), names.playlists, "play list");
        return;
    }
    // Anything else must be an ordinary animation name, resolved against the animation table.
    Resolve(item, key, name, names.animations, "animation");
}

namespace {

// Appends one item: an int32 tag followed by the payload that CarryOfTag gives for that tag.
// Problems are reported through `item`.
void WriteItem(vz::MemoryStream& out, const Entry& item, const NameTables& names) {
    const auto& j = item.Json();
    // Shorthands: a bare number is an integer item, a bare text a text item.
    if (j.is_number_integer()) {
        // Range check before narrowing, so a value such as 2^31 is reported rather than wrapped.
        int64_t v = j.get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) {
            item.Fail("", "integer parameter out of the 32-bit range");
            return;
        }
        // A bare number is written as tag 0 (Int32).
        vz::WriteInt32(out, 0);
        vz::WriteInt32(out, int32_t(v));
        return;
    }
    if (j.is_string()) {
        // When the conversion to package text fails, nothing at all is written for this item.
        auto text = ToPackageText(j.get<std::string>(), item.Where(), item.Report());
        if (!text) return;
        CheckPlaceholders(item, "", *text, names);
        vz::WriteInt32(out, 1);
        vz::WriteString(out, *text);
        return;
    }
    if (!item.IsObject()) return;
    const ItemKind* kind = nullptr;
    std::string keys;
    // One pass builds the list of all keys for the error message and also catches an object with
    // two kind keys.
    for (const auto& k : ItemKinds()) {
        keys += keys.empty() ? k.key : std::string(", ") + k.key;
        if (item.Has(k.key)) {
            if (kind) {
                item.Fail("", std::string("give one value per parameter, not both ") + kind->key +
                                  " and " + k.key);
                return;
            }
            kind = &k;
        }
    }
    if (!kind) {
        item.Fail("", "a parameter needs one of: " + keys);
        return;
    }
    // Only the kind's own key and "tag" may appear in the object.
    item.AllowOnly({kind->key, "tag"});
    int64_t tag = kind->defaultTag;
    if (item.Has("tag")) {
        // An explicit tag must lie in the range 0 to 65535.
        auto t = item.MaybeInt("tag", 0, 65535, true);
        if (!t) return;
        // The tag must be one the kind allows, so its payload matches the value. For example,
        // {"byte": 3, "tag": 9} is accepted, but {"byte": 3, "tag": 0} is reported.
        if (std::find(kind->tags.begin(), kind->tags.end(), *t) == kind->tags.end()) {
            std::string list;
            for (int32_t x : kind->tags) list += (list.empty() ? "" : ", ") + std::to_string(x);
            item.Fail("tag", "tag " + std::to_string(*t) + " does not carry " + kind->key +
                                 " values (use one of: " + list + ")");
            return;
        }
        tag = *t;
    }
    const char* key = kind->key;
    vz::WriteInt32(out, int32_t(tag));
    // The payload follows the chosen tag's carry, not the kind name.
    switch (CarryOfTag(tag)) {
        case Carry::Nothing:
            // An empty item writes only its tag. Its value must be true or null.
            if (!item.Json().at(key).is_null() && !item.Json().at(key).is_boolean())
                item.Fail(key, "an empty parameter takes true or null");
            return;
        case Carry::Byte:
            // A byte defaults to 0 and must lie in the range 0 to 255.
            vz::WriteByte(out, uint8_t(item.Int(key, 0, 0, 255)));
            return;
        case Carry::Int32: {
            int32_t value = 0;
            // Scripts go through ScriptRef. A form name that does not resolve is written as -1.
            // Any other value is a plain int32 that defaults to 0.
            if (kind->ref == Ref::Script)
                value = ScriptRef(item, key, names);
            else if (kind->ref == Ref::Form) {
                if (auto name = item.MaybeText(key, true))
                    value = Resolve(item, key, *name, names.forms, "form").value_or(-1);
            } else
                value = int32_t(item.Int(key, 0, INT32_MIN, INT32_MAX));
            vz::WriteInt32(out, value);
            return;
        }
        case Carry::VariableId: {
            // A variable name that does not resolve is written as -1.
            int32_t id = -1;
            if (auto name = item.MaybeText(key, true))
                id = Resolve(item, key, *name, names.variables, "variable").value_or(-1);
            vz::WriteInt32(out, id);
            return;
        }
        case Carry::Text: {
            auto text = item.MaybeText(key, true);
            if (!text) return;
            // Each name-bearing text is checked against its table before it is written.
            // Placeholders are checked for every text.
            if (kind->ref == Ref::Animation) CheckAnimationRef(item, key, *text, names);
            if (kind->ref == Ref::Sound) Resolve(item, key, *text, names.sounds, "sound");
            if (kind->ref == Ref::PlayList) Resolve(item, key, *text, names.playlists, "play list");
            CheckPlaceholders(item, key, *text, names);
            vz::WriteString(out, *text);
            return;
        }
    }
}

// The family of a parameter item as the author wrote it: a bare number is an
// integer, a bare text a text, an object is named by its one value key.
std::string ItemFamily(const ManifestJson& j) {
    // Mirrors WriteItem's shorthands. For an object, the first kind key in table order decides the
    // family.
    if (j.is_number_integer()) return "integer";
    if (j.is_string()) return "text";
    if (!j.is_object()) return "";
    for (const auto& k : ItemKinds())
        if (j.contains(k.key)) return k.key;
    return "";
}

// Accepts an optional leading minus followed by at least one digit. For example, "-12" passes,
// while "", "-" and "1.5" do not.
bool IsDecimal(const std::string& text) {
    size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    if (text.size() == start) return false;
    return std::all_of(text.begin() + long(start), text.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool IsOneOf(const std::string& family, std::initializer_list<const char*> allowed) {
    for (const char* a : allowed)
        if (family == a) return true;
    return false;
}

// A parameter of the wrong kind loads without complaint and then reads as 0,
// an empty text or no variable when the character runs; catch it here.
void CheckItemKind(const Entry& item, const vz::ActionInfo& info, size_t slot) {
    // Items of unknown family, value_of items and empty items are not judged here.
    const std::string family = ItemFamily(item.Json());
    if (family.empty() || family == "value_of" || family == "empty") return;
    if (family == "text") {
        const ManifestJson& j = item.Json();
        const ManifestJson& value = j.is_object() ? j.at("text") : j;
        // A text that spells a whole number is accepted for any parameter, so "42" passes an
        // integer slot.
        if (value.is_string() && IsDecimal(value.get<std::string>())) return;
    }
    // The caller passes only slots below kActionParamSlots.
    const vz::ActionParam& param = info.params[slot];
    const std::string which = std::string(info.name) + " parameter " + std::to_string(slot + 1);
    switch (param.kind) {
        case vz::ParamKind::None:
        case vz::ParamKind::Any:
            return;
        case vz::ParamKind::Integer:
            // Formula and template items are allowed here because their text yields a number when
            // the character runs.
            if (!IsOneOf(family, {"integer", "script", "form", "byte", "formula", "template"}))
                item.Fail("", which + " takes an integer, not " + family +
                                  " (give a number, a formula or a script/form name)");
            return;
        case vz::ParamKind::Text:
            if (IsOneOf(family, {"variable", "script", "form"}))
                item.Fail("", which + " takes a text, not a " + family +
                                  " reference (use {\"value_of\": ...} or a template for a "
                                  "variable's value)");
            return;
        // The message says "write" when the parameter's meaning mentions "result", and "read"
        // otherwise.
        case vz::ParamKind::Variable:
            if (family != "variable")
                item.Fail("", which + " takes a variable to " +
                                  (param.meaning.find("result") != std::string_view::npos
                                       ? "write"
                                       : "read") +
                                  ", not " + family + " (give {\"variable\": NAME})");
            return;
        case vz::ParamKind::Value:
            if (family == "variable")
                item.Fail("", which + " takes a value, not a variable reference "
                                  "(use {\"value_of\": NAME})");
            return;
    }
}

// Square brackets count as name characters, so a bracketed word is looked up whole.
bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '[' || c == ']';
}

// What the parser sees when the character runs, as far as a build can know:
// placeholders and bare variable names stand for `standIn`. Returns false when
// the text cannot be judged statically.
bool StandInText(const std::string& text, const std::function<bool(const std::string&)>& isVariable,
                 const std::string& standIn, std::string& out) {
    std::string s;
    for (size_t i = 0; i < text.size();) {
        // A placeholder is replaced as a whole by `standIn`. Without a closing "%>", the text
        // cannot be judged.
        if (text.compare(i, 2, "<%") == 0) {
            size_t end = text.find("%>", i + 2);
            if (end == std::string::npos) return false;
            s += standIn;
            i = end + 2;
            continue;
        }
        // A word starts with a letter or an underscore. Known variables become `standIn`, and
        // other words such as function names stay as written. For example, "Score + <%Bonus%>"
        // with Score a variable and standIn "1" gives "1 + 1".
        if (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '_') {
            size_t j = i;
            while (j < text.size() && IsNameChar(text[j])) ++j;
            std::string word = text.substr(i, j - i);
            s += isVariable(word) ? standIn : word;
            i = j;
            continue;
        }
        // Every other character is copied unchanged.
        s += text[i++];
    }
    out = s;
    return true;
}

// Mixing texts and numbers is only known at run time (a variable's value
// decides); the build reports what no value can mend.
bool IsTypeError(const std::string& message) {
    // These substrings of the parser's messages mark text-versus-number mix-ups, which a run-time
    // value could still make valid.
    return message.find("cannot be used as a number") != std::string::npos ||
           message.find("not a valid string operand") != std::string::npos;
}

}  // namespace

std::optional<std::string> ExpressionProblem(
    const std::string& text, const std::function<bool(const std::string&)>& isVariable) {
    // An empty text is never reported.
    if (text.empty()) return std::nullopt;
    std::optional<std::string> problem;
    // Number variables and text variables (a condition quotes those); one
    // reading that parses is enough.
    for (const char* standIn : {"1", "'x'"}) {
        std::string candidate;
        // Text that cannot be rewritten (an unterminated placeholder) is not judged at all.
        if (!StandInText(text, isVariable, standIn, candidate)) return std::nullopt;
        try {
            // The parser is given a context whose callback returns a fixed 0.5. A thrown exception
            // counts as a parse failure.
            vz::TExpressionParser parser(vz::EvalContext{[] { return 0.5; }});
            parser.StoreExpression(candidate);
            return std::nullopt;
        } catch (const std::exception& e) {
            if (!IsTypeError(e.what()) && !problem) problem = e.what();
        }
    }
    return problem;
}

namespace {

// A formula or condition that cannot parse makes a silent 0 or false at run
// time (a formula also shows a bare error box); report the parser's message.
void CheckExpression(const Entry& item, const char* key, const std::string& text,
                     const NameTables& names, const char* what) {
    // Variable names are matched upper-cased, as in the package check.
    auto problem = ExpressionProblem(
        text, [&names](const std::string& word) { return names.variables.count(Upper(word)) > 0; });
    if (problem)
        item.Fail(key, std::string("the ") + what + " " + Quoted(text) + " does not parse: " +
                           *problem);
}

// The texts the player hands to the expression parser: formula items, the
// condition of If and While, and the value texts of the number-setting actions.
void CheckItemExpression(const Entry& item, const vz::ActionInfo& info, size_t slot,
                         const NameTables& names) {
    const ManifestJson& j = item.Json();
    // A formula item is checked whatever the action and slot.
    if (j.is_object() && j.contains("formula") && j.at("formula").is_string()) {
        CheckExpression(item, "formula", j.at("formula").get<std::string>(), names, "formula");
        return;
    }
    // Only these slots hold expressions: the first item of If or While, the second item of Set
    // Number Variable and the third of Set Number Item.
    const bool condition = (info.code == vz::ActionCode::If || info.code == vz::ActionCode::While) &&
                           slot == 0;
    const bool formula =
        (info.code == vz::ActionCode::SetNumberVariable && slot == 1) ||
        (info.code == vz::ActionCode::SetNumberItem && slot == 2);
    if (!condition && !formula) return;
    const char* key = "";
    std::string text;
    if (j.is_string()) {
        text = j.get<std::string>();
    } else if (j.is_object()) {
        // If both keys are present, "template" comes later in the loop and wins.
        for (const char* k : {"text", "template"})
            if (j.contains(k) && j.at(k).is_string()) {
                key = k;
                text = j.at(k).get<std::string>();
            }
    }
    // Set Number Variable expands quotes away first; a text with quotes is
    // left to the run rather than guessed at.
    if (formula && text.find('\'') != std::string::npos) return;
    // A bare string keeps the empty key, so the failure is reported on the item itself.
    CheckExpression(item, key, text, names, condition ? "condition" : "formula");
}

// If/Else/End If and While/End While must pair up; Break belongs in a loop.
void CheckFlow(const Entry& owner, const char* key, const vz::TZPFActionList& actions) {
    using vz::ActionCode;
    // The stack of open blocks, each stored as its code and its index in the list.
    std::vector<std::pair<ActionCode, size_t>> open;
    auto at = [&](size_t i) { return std::string(key) + "[" + std::to_string(i) + "]"; };
    for (size_t i = 0; i < actions.size(); ++i) {
        const auto code = ActionCode(actions[i].code);
        if (code == ActionCode::If || code == ActionCode::While) {
            open.push_back({code, i});
        } else if (code == ActionCode::Else || code == ActionCode::EndIf) {
            // Else needs the innermost open block to be an If, and it leaves that block open. Only
            // End If closes it.
            if (open.empty() || open.back().first != ActionCode::If)
                owner.Fail(at(i), std::string(code == ActionCode::Else ? "Else" : "End If") +
                                      " without a matching If");
            else if (code == ActionCode::EndIf)
                open.pop_back();
        } else if (code == ActionCode::EndWhile) {
            if (open.empty() || open.back().first != ActionCode::While)
                owner.Fail(at(i), "End While without a matching While");
            else
                open.pop_back();
        } else if (code == ActionCode::BreakLoop) {
            // Break Loop is valid under any open While, even one nested inside an If.
            bool inLoop = false;
            for (const auto& o : open) inLoop |= o.first == ActionCode::While;
            if (!inLoop) owner.Fail(at(i), "Break Loop outside a While");
        }
    }
    // Each block still open at the end is reported at the index where it began.
    for (const auto& [code, i] : open)
        owner.Fail(at(i), code == ActionCode::If ? "If without End If" : "While without End While");
}

}  // namespace

vz::TZPFActionList CompileActions(const Entry& owner, const char* key, const NameTables& names) {
    vz::TZPFActionList actions;
    // A missing "key" array gives an empty list.
    const ManifestJson* list = owner.Array(key);
    if (!list) return actions;
    // The count taken here lets CheckFlow run only when this list raised no new reports. Otherwise
    // a dropped action could cause false pairing errors.
    size_t before = owner.Report().Count();
    for (size_t i = 0; i < list->size(); ++i) {
        Entry a((*list)[i], owner.PathOf(key) + "[" + std::to_string(i) + "]", owner.Report());
        // Entries that are not objects produce no action.
        if (!a.IsObject()) continue;
        a.AllowOnly({"action", "code", "name", "flag", "params"});
        vz::TZPFExeAction action;
        // An explicit code is optional and must lie in the range from None to kLastActionCode.
        std::optional<int64_t> code =
            a.MaybeInt("code", vz::CodeOf(vz::ActionCode::None), vz::kLastActionCode, false);
        if (a.Has("action")) {
            auto name = a.MaybeText("action", true);
            if (name) {
                // When both a name and a code are given, they must agree. For example, a name
                // whose code is 12 paired with "code": 13 is reported.
                int32_t byName = vz::ActionCodeByName(*name);
                if (byName < 0)
                    a.Fail("action", "unknown action " + Quoted(*name));
                else if (code && *code != byName)
                    a.Fail("code", "code " + std::to_string(*code) + " is not the code of " +
                                       Quoted(*name) + " (" + std::to_string(byName) + ")");
                else
                    code = byName;
            }
        } else if (!a.Has("code")) {
            a.Fail("", "an action needs \"action\" (its name) or \"code\"");
        }
        // Without a usable code, the action is left out of the list.
        if (!code) continue;
        action.code = int32_t(*code);
        const std::string_view known = vz::ActionName(action.code);
        // The name defaults to the known name for the code, or "[none]" when the code has no name.
        action.name = a.Text("name", known.empty() ? "[none]" : std::string(known));
        action.flag = int32_t(a.Int("flag", 1, INT32_MIN, INT32_MAX));
        // Flag 0 on a code from 0 to kLastEmptyableCode is reported.
        if (action.flag == 0 && action.code >= 0 && action.code <= vz::kLastEmptyableCode)
            a.Fail("flag", "an action with code " + std::to_string(vz::kLastEmptyableCode) +
                               " or less and flag 0 loads as an empty slot");
        vz::MemoryStream params;
        if (const ManifestJson* items = a.Array("params")) {
            // More than five items are reported but are still all written.
            if (items->size() > 5) a.Fail("params", "an action takes at most five parameters");
            const vz::ActionInfo* info = vz::FindActionInfo(action.code);
            for (size_t p = 0; p < items->size(); ++p) {
                Entry item((*items)[p], a.PathOf("params") + "[" + std::to_string(p) + "]",
                           owner.Report());
                // The kind and expression checks need known action info and a slot within
                // kActionParamSlots. Every item is written regardless.
                if (info && p < vz::kActionParamSlots) {
                    CheckItemKind(item, *info, p);
                    CheckItemExpression(item, *info, p, names);
                }
                // Items are appended in order into one parameter block.
                WriteItem(params, item, names);
            }
        }
        action.params = params.TakeData();
        actions.push_back(std::move(action));
    }
    // Pairing is checked only on a list that compiled without new reports.
    if (owner.Report().Count() == before) CheckFlow(owner, key, actions);
    return actions;
}

}  // namespace zpf
