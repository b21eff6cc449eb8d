// The checks of `zpf check` on a package file rather than a manifest: what a
// built package can still be judged on (scripts, references, animations).
#include "ManifestPackageCheck.h"

#include <set>

#include "ManifestParts.h"
#include "package/ActionCodes.h"
#include "package/ZunaEvent.h"
#include "package/ZunaScript.h"
#include "expr/uZunaVariable.h"
#include "package/uZPF.h"

namespace zpf {

namespace {

// One decoded parameter item. `tag` is the stored tag and `carry` is what CarryOfTag says follows
// it. `number` holds an Int32 or VariableId value, or the single byte of a Byte item. `text` holds
// the bytes of a Text item.
struct Item {
    int32_t tag = 0;
    Carry carry = Carry::Nothing;
    int32_t number = 0;
    std::string text;
};

// The parameter items of an action; a block cut short ends the list.
std::vector<Item> Items(const vz::Bytes& params) {
    std::vector<Item> items;
    size_t i = 0;
    // Reads a little-endian int32 and advances `i` by four. When fewer than four bytes remain it
    // returns false and leaves `i` as it was. Since `i` never passes `params.size()`, the
    // subtraction cannot wrap.
    auto int32At = [&](int32_t& out) {
        if (params.size() - i < 4) return false;
        out = int32_t(uint32_t(params[i]) | uint32_t(params[i + 1]) << 8 |
                      uint32_t(params[i + 2]) << 16 | uint32_t(params[i + 3]) << 24);
        i += 4;
        return true;
    };
    // Decoding stops after kActionParamSlots items. For example, bytes 00 00 00 00 05 00 00 00
    // give one item: tag 0 (Int32) with number 5.
    while (i < params.size() && items.size() < vz::kActionParamSlots) {
        Item item;
        if (!int32At(item.tag)) break;
        item.carry = CarryOfTag(item.tag);
        if (item.carry == Carry::Int32 || item.carry == Carry::VariableId) {
            // A truncated value drops the whole item, because the break comes before the push.
            if (!int32At(item.number)) break;
        } else if (item.carry == Carry::Byte) {
            if (i >= params.size()) break;
            item.number = params[i++];
        } else if (item.carry == Carry::Text) {
            while (i < params.size() && params[i] != 0) item.text.push_back(char(params[i++]));
            // Skips the zero terminator. A text that runs to the end of the block with no
            // terminator is still kept.
            if (i < params.size()) ++i;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// This is the tag that the "formula" item kind writes by default in ManifestScripts.cpp.
constexpr int32_t kFormulaTag = 16;

}  // namespace

PackageReport CheckLoadedPackage(const vz::TZPF& zpf) {
    PackageReport report;
    std::set<int32_t> scriptIds;
    for (const auto& s : zpf.Scripts) scriptIds.insert(s->Id);
    std::set<std::string> variables;
    // Variable names are stored upper-cased, so the lookup in `isVariable` ignores case.
    for (const auto& v : zpf.Variables) variables.insert(Upper(v->Name));
    auto isVariable = [&variables](const std::string& word) { return variables.count(Upper(word)) > 0; };

    for (const auto& script : zpf.Scripts) {
        const std::string where = "script " + std::to_string(script->Id) + " \"" + script->Name + "\"";
        for (size_t a = 0; a < script->Actions.size(); ++a) {
            const vz::TZPFExeAction& action = script->Actions[a];
            const std::string at = where + " action " + std::to_string(a + 1) + " (" +
                                   std::string(vz::ActionName(action.code)) + ")";
            const auto items = Items(action.params);
            const bool condition = action.code == vz::CodeOf(vz::ActionCode::If) ||
                                   action.code == vz::CodeOf(vz::ActionCode::While);
            for (size_t p = 0; p < items.size(); ++p) {
                const Item& item = items[p];
                // Only the first item of If or While counts as a condition, and only when it
                // carries text. Every other item is checked only when it is tagged as a formula.
                const bool isCondition = condition && p == 0 && item.carry == Carry::Text;
                if (item.tag != kFormulaTag && !isCondition) continue;
                if (auto problem = ExpressionProblem(item.text, isVariable))
                    report.errors.push_back(at + ": the " +
                                            (isCondition ? "condition" : "formula") + " \"" +
                                            item.text + "\" does not parse: " + *problem);
            }
            // Only a leading Int32 item is read as the script id. Negative ids are not looked up.
            if (action.code == vz::kCodeCallScript && !items.empty() &&
                items[0].carry == Carry::Int32) {
                const int32_t id = items[0].number;
                if (id >= 0 && !scriptIds.count(id))
                    report.errors.push_back(at + ": no script has id " + std::to_string(id));
            }
        }
    }
    bool idle = false;
    for (size_t i = 0; i < zpf.Animations.size(); ++i) {
        const vz::TZunaEvent& a = zpf.Animations[i];
        // An animation counts as idle only with kind kKindIdle and subkind 0.
        idle |= a.Kind == vz::kKindIdle && a.Subkind == 0;
        // Negative slot values are skipped. Each non-negative value must name an existing script.
        for (size_t slot = 0; slot < a.Slots.size(); ++slot)
            if (a.Slots[slot] >= 0 && !scriptIds.count(a.Slots[slot]))
                report.errors.push_back("animation " + std::to_string(i) + " \"" + a.Name +
                                        "\" slot " + std::to_string(slot) + ": no script has id " +
                                        std::to_string(a.Slots[slot]));
    }
    // A missing idle animation is reported as a warning, not an error.
    if (!idle)
        report.warnings.push_back(
            "no idle animation (kind 0, subkind 0): the character has nothing to play between "
            "scripts");
    return report;
}

}  // namespace zpf
