// zpf actions: the reference of every action a script can hold, written from
// the one action table so docs/actions.md cannot drift from what the player
// and the manifest compiler know.
#include <iostream>
#include <sstream>
#include <string>

#include "Command.h"
#include "OutputFile.h"
#include "package/ActionCodes.h"

namespace zpf {

namespace {

// This usage line is printed after a bad argument and is also passed to Register below.
constexpr const char* kUsage = "actions [-o FILE]   the reference of every action, as Markdown";

// Names each parameter kind for the Parameters column; None, and any value outside the listed
// kinds, falls through to "unused".
const char* KindName(vz::ParamKind kind) {
    switch (kind) {
        case vz::ParamKind::Integer: return "integer";
        case vz::ParamKind::Text: return "text";
        case vz::ParamKind::Variable: return "variable";
        case vz::ParamKind::Value: return "integer or text";
        case vz::ParamKind::Any: return "anything (ignored)";
        case vz::ParamKind::None: break;
    }
    return "unused";
}

// Plain case-sensitive substring test, so "file" also matches inside "profile".
bool Mentions(std::string_view meaning, std::string_view word) {
    return meaning.find(word) != std::string_view::npos;
}

// A manifest parameter item an author would write for this slot: references
// by name where the compiler resolves names, a plain value otherwise.
std::string ExampleItem(const vz::ActionInfo& info, const vz::ActionParam& p) {
    // The checks run in order and the first match wins, so a meaning that mentions both "script
    // id" and "count" gets the script reference.
    const std::string_view m = p.meaning;
    switch (p.kind) {
        case vz::ParamKind::Variable: return R"({"variable": "RESULT"})";
        case vz::ParamKind::Value: return "1";
        case vz::ParamKind::Any: return R"("a note")";
        case vz::ParamKind::None: return "";
        case vz::ParamKind::Integer:
            if (Mentions(m, "script id")) return R"({"script": "Greet"})";
            if (Mentions(m, "offset")) return "5";
            // Click actions take 1 for any integer slot that is not a script id or offset, because
            // those two tests run first.
            if (info.code == vz::ActionCode::LeftClick || info.code == vz::ActionCode::RightClick ||
                info.code == vz::ActionCode::DoubleClick)
                return "1";
            if (Mentions(m, "form id")) return R"({"form": "ABOUT"})";
            if (Mentions(m, "colour")) return "255";
            if (Mentions(m, "placement")) return "6";
            // Any of these words gives 10; an integer meaning that matches no earlier test gives
            // 0.
            if (Mentions(m, "count") || Mentions(m, "limit") || Mentions(m, "width") ||
                Mentions(m, "height") || Mentions(m, "tenths") || Mentions(m, "duration") ||
                Mentions(m, "size"))
                return "10";
            return "0";
        case vz::ParamKind::Text:
            if (Mentions(m, "animation")) return R"({"animation": "Idle"})";
            if (Mentions(m, "sound")) return R"({"sound": "boop.wav"})";
            if (Mentions(m, "play-list")) return R"({"playlist": "Stroll"})";
            if (Mentions(m, "condition")) return R"({"text": "<%VISITS%> > 3"})";
            // OpenAddress gets the address example even when its meaning lacks the word "address".
            if (Mentions(m, "address") || info.code == vz::ActionCode::OpenAddress)
                return R"("https://example.org/")";
            if (Mentions(m, "caption")) return R"("Notes")";
            if (Mentions(m, "key codes")) return R"("hello")";
            if (Mentions(m, "file")) return R"("notes.xml")";
            if (Mentions(m, "name")) return R"("ITEM")";
            // The two number-setting actions get a formula for any text meaning not matched above;
            // every other text falls back to a template.
            if (info.code == vz::ActionCode::SetNumberVariable ||
                info.code == vz::ActionCode::SetNumberItem)
                return R"({"formula": "<%VISITS%> + 1"})";
            return R"({"template": "Hello <%USER_NAME%>"})";
    }
    // Reached only for a kind value outside the enumerators handled in the switch.
    return "";
}

// For an action Foo with one integer slot meaning "count", this gives {"action": "Foo", "params":
// [10]}; with no parameters the params key is left out.
std::string Example(const vz::ActionInfo& info) {
    std::string out = R"({"action": ")" + std::string(info.name) + "\"";
    const size_t n = info.ParamCount();
    if (n > 0) {
        out += R"(, "params": [)";
        // The separator is empty before the first item, so the items read a, b, c.
        for (size_t i = 0; i < n; ++i) out += (i ? ", " : "") + ExampleItem(info, info.params[i]);
        out += "]";
    }
    return out + "}";
}

// Gives for example "P1 integer: count; P2 text: file name", numbered from 1; a slot with an empty
// meaning shows only its kind.
std::string Parameters(const vz::ActionInfo& info) {
    const size_t n = info.ParamCount();
    if (n == 0) return "none";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += (i ? "; " : "") + std::string("P") + std::to_string(i + 1) + " " +
               KindName(info.params[i].kind);
        if (!info.params[i].meaning.empty()) out += ": " + std::string(info.params[i].meaning);
    }
    return out;
}

// Markdown table cells must not hold a bare pipe or a raw "<" the renderer
// could take for a tag.
std::string Cell(std::string_view text) {
    // For example a|<b becomes a\|&lt;b; every other character, including >, passes through
    // unchanged.
    std::string out;
    for (char c : text) {
        if (c == '|') out += "\\|";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

std::string ActionsReference() {
    std::ostringstream out;
    out << "# Actions\n\n"
           "Every action a script can hold, in code order. This file is written by `zpf actions`\n"
           "from the player's own action table; a test fails when it is out of date, so after\n"
           "changing the table run `zpf actions -o docs/actions.md`.\n\n"
           "In a manifest an action is `{\"action\": NAME, \"params\": [...]}` (or `{\"code\": N, ...}`);\n"
           "case, spaces and underscores in names do not matter. Parameter kinds:\n\n"
           "- integer: a number, a `{\"formula\": ...}`, or a name the compiler turns into an id\n"
           "  (`{\"script\": NAME}`, `{\"form\": NAME}`);\n"
           "- text: a text, a `{\"template\": ...}` with `<%VARIABLES%>` filled in when it runs,\n"
           "  or a checked name (`{\"animation\": ...}`, `{\"sound\": ...}`, `{\"playlist\": ...}`);\n"
           "- variable: `{\"variable\": NAME}`, the variable the action reads or writes;\n"
           "- integer or text: any of the above, compared as given.\n\n"
           "See docs/manifest.md for every parameter item and docs/formulas.md for conditions and\n"
           "formulas.\n\n"
           "| Code | Name | Parameters | What it does | Manifest example |\n"
           "|---:|---|---|---|---|\n";
    // One row per entry, in the order AllActions returns them. The summary is looked up by numeric
    // code, and the example goes into a code span without passing through Cell.
    for (const vz::ActionInfo& info : vz::AllActions()) {
        const int32_t code = vz::CodeOf(info.code);
        out << "| " << code << " | " << Cell(info.name) << " | " << Cell(Parameters(info)) << " | "
            << Cell(vz::ActionSummary(code)) << " | `" << Example(info) << "` |\n";
    }
    return out.str();
}

int RunActions(const std::vector<std::string>& args) {
    std::string output;
    // Only -o or --output followed by a file name is accepted; a trailing -o with nothing after
    // it, or any other word, is reported as unexpected. A repeated -o keeps the last file.
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size()) {
            output = args[++i];
        } else {
            std::cerr << "zpf actions: unexpected " << args[i] << "\nusage: zpf " << kUsage << "\n";
            return kExitUsage;
        }
    }
    const std::string text = ActionsReference();
    // Without -o the table goes to standard output and nothing is written to disk.
    if (output.empty()) {
        std::cout << text;
        return kExitOk;
    }
    std::string error;
    // On failure WriteOutputFile fills error with the reason, which is printed before returning
    // kExitFailure.
    if (!WriteOutputFile(output, vz::Bytes(text.begin(), text.end()), /*executable=*/false, error)) {
        std::cerr << "zpf actions: " << error << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

// As a namespace-scope constant it is built during static initialisation, pairing the command name
// with its usage line, runner and help text.
const Register kActions({"actions", kUsage, RunActions,
                         "Writes a Markdown table of every action: code, name, parameters in\n"
                         "order with their kinds, what it does and a manifest example.\n"
                         "Without -o the table goes to standard output."});

}  // namespace

}  // namespace zpf
