// Setting, converting and persisting variables, and random numbers.
#include "data/IntegerText.h"
#include "data/RegistrySettings.h"
#include "script/ActionsTextGroups.h"
#include "display/CharacterStage.h"
#include "script/ActionContext.h"
#include "script/ScriptRunner.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

using C = ControlResult;

C SetTextVariable(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // A template-tagged text arrives expanded and is expanded once more.
    if (TZunaVariable* v = TargetVariable(z, p, 1))
        z.runner.AssignVariable(*v, z.texts.ExpandTemplate(p.Text(2)));
    return C::Continue;
}

C SetNumberVariable(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (TZunaVariable* v = TargetVariable(z, p, 1))
        z.runner.AssignVariable(*v, z.texts.EvaluateFormula(p.Text(2)));
    return C::Continue;
}

C RandomNumber(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (TZunaVariable* v = TargetVariable(z, p, 2)) z.runner.AssignVariable(*v, z.runner.Random(p.Int(1)));
    return C::Continue;
}

// Number Text and Text To Number: the source's text by the integer-text
// rule (a malformed integer text such as 1-2 throws and ends the run).
C NumberText(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* source = TargetVariable(z, p, 1);
    TZunaVariable* v = TargetVariable(z, p, 2);
    if (source && v) z.runner.AssignVariable(*v, std::to_string(SafeStrToInt(source->AsText())));
    return C::Continue;
}

C TextToNumber(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* source = TargetVariable(z, p, 1);
    TZunaVariable* v = TargetVariable(z, p, 2);
    if (source && v) z.runner.AssignVariable(*v, SafeStrToInt(source->AsText()));
    return C::Continue;
}

// Saved variables live in the settings under the application's title.
std::string SettingName(ActionContext& z, const TZunaVariable& v) {
    return z.platform.application->Title() + "\\" + v.Name;
}

C SaveVariable(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* v = TargetVariable(z, p, 1);
    if (!v) return C::Continue;
    RegistrySettings settings(z.platform);
    if (v->ValueKind == kValueInteger)
        settings.WriteInteger(SettingName(z, *v), v->AsInteger());
    else if (v->ValueKind == kValueText)
        settings.WriteText(SettingName(z, *v), v->AsText());
    return C::Continue;
}

C LoadVariable(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* v = TargetVariable(z, p, 1);
    if (!v) return C::Continue;
    RegistrySettings settings(z.platform);
    if (v->ValueKind == kValueInteger)
        z.runner.AssignVariable(*v, settings.ReadInteger(SettingName(z, *v), 0));
    else if (v->ValueKind == kValueText)
        z.runner.AssignVariable(*v, settings.ReadText(SettingName(z, *v), ""));
    return C::Continue;
}

C DeleteSavedVariable(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (TZunaVariable* v = TargetVariable(z, p, 1))
        RegistrySettings(z.platform).DeleteValue(SettingName(z, *v));
    return C::Continue;
}

}  // namespace

void RegisterVariableActions(ActionTable& table) {
    table.Register(ActionCode::SetTextVariable, SetTextVariable);
    table.Register(ActionCode::SetNumberVariable, SetNumberVariable);
    table.Register(ActionCode::SaveVariable, SaveVariable);
    table.Register(ActionCode::LoadVariable, LoadVariable);
    table.Register(ActionCode::DeleteSavedVariable, DeleteSavedVariable);
    table.Register(ActionCode::RandomNumber, RandomNumber);
    table.Register(ActionCode::NumberText, NumberText);
    table.Register(ActionCode::TextToNumber, TextToNumber);
}

}  // namespace vz
