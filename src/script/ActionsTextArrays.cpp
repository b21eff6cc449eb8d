// Number and text arrays made by scripts, found by name (the last made wins).
#include <algorithm>
#include <stdexcept>

#include "data/TextRules.h"
#include "script/ActionsTextGroups.h"
#include "display/CharacterStage.h"
#include "script/ActionContext.h"
#include "script/ScriptRunner.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

using C = ControlResult;

constexpr uint8_t kNumberArray = 0;
constexpr uint8_t kTextArray = 1;

// Distinct array names one window keeps at most. Each array holds at most
// 65535 items; a script that invents new names without end stops here
// instead of taking all memory.
constexpr size_t kMaxScriptArrays = 4096;

C NewArray(ActionContext& z, const ActionSlots& p, uint8_t kind) {
    ScriptArray array;
    array.Name = UpperText(p.Text(1));
    array.Kind = kind;
    array.Count = uint16_t(p.Int(2));
    // Items start at 0 or empty text.
    if (kind == kNumberArray)
        array.Numbers.assign(array.Count, 0);
    else
        array.Texts.assign(array.Count, std::string());
    // An older array of the same name can never be found again (the newest
    // wins every look-up), so it is dropped rather than kept for nothing:
    // scripts that make their arrays on every pass would otherwise grow
    // without end.
    auto& arrays = z.runner.Arrays();
    arrays.erase(std::remove_if(arrays.begin(), arrays.end(),
                                [&](const ScriptArray& a) { return a.Name == array.Name; }),
                 arrays.end());
    if (arrays.size() >= kMaxScriptArrays) throw std::runtime_error("Too many script arrays");
    arrays.push_back(std::move(array));
    return C::Continue;
}

C NewNumberArray(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    return NewArray(z, p, kNumberArray);
}

C NewTextArray(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    return NewArray(z, p, kTextArray);
}

// The array of that kind when P2 is a valid index into it.
ScriptArray* Indexed(ActionContext& z, const ActionSlots& p, uint8_t kind) {
    ScriptArray* array = z.runner.FindArray(p.Text(1));
    if (!array || array->Kind != kind) return nullptr;
    int32_t index = p.Int(2);
    return index >= 0 && index < int32_t(array->Count) ? array : nullptr;
}

C GetNumberItem(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    ScriptArray* array = Indexed(z, p, kNumberArray);
    TZunaVariable* v = TargetVariable(z, p, 3);
    if (array && v) z.runner.AssignVariable(*v, array->Numbers[size_t(p.Int(2))]);
    return C::Continue;
}

C SetNumberItem(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (ScriptArray* array = Indexed(z, p, kNumberArray)) {
        int32_t value = z.texts.EvaluateFormula(p.Text(3));
        // The formula may have run scripts' worth of side effects; look again.
        if ((array = Indexed(z, p, kNumberArray))) array->Numbers[size_t(p.Int(2))] = value;
    }
    return C::Continue;
}

C GetTextItem(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    ScriptArray* array = Indexed(z, p, kTextArray);
    TZunaVariable* v = TargetVariable(z, p, 3);
    if (array && v) z.runner.AssignVariable(*v, array->Texts[size_t(p.Int(2))]);
    return C::Continue;
}

C SetTextItem(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (ScriptArray* array = Indexed(z, p, kTextArray))
        array->Texts[size_t(p.Int(2))] = z.texts.ExpandTemplate(p.Text(3));
    return C::Continue;
}

}  // namespace

void RegisterArrayActions(ActionTable& table) {
    table.Register(ActionCode::NewNumberArray, NewNumberArray);
    table.Register(ActionCode::GetNumberItem, GetNumberItem);
    table.Register(ActionCode::SetNumberItem, SetNumberItem);
    table.Register(ActionCode::NewTextArray, NewTextArray);
    table.Register(ActionCode::GetTextItem, GetTextItem);
    table.Register(ActionCode::SetTextItem, SetTextItem);
}

}  // namespace vz
