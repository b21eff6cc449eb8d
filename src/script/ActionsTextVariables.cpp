// Setting, converting and persisting variables, and random numbers.
#include "data/IntegerText.h"
#include "data/RegistrySettings.h"
#include "script/ActionsTextGroups.h"
#include "script/uZuna.h"

namespace vz {

namespace {

using C = ControlResult;

C SetTextVariable(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // A template-tagged text arrives expanded and is expanded once more.
    if (TZunaVariable* v = TargetVariable(z, p, 1))
        z.AssignVariable(*v, z.Texts.ExpandTemplate(p.Text(2)));
    return C::Continue;
}

C SetNumberVariable(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (TZunaVariable* v = TargetVariable(z, p, 1))
        z.AssignVariable(*v, z.Texts.EvaluateFormula(p.Text(2)));
    return C::Continue;
}

C RandomNumber(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (TZunaVariable* v = TargetVariable(z, p, 2)) z.AssignVariable(*v, z.Random(p.Int(1)));
    return C::Continue;
}

// Number Text and Text To Number: the source's text by the integer-text
// rule (a malformed integer text such as 1-2 throws and ends the run).
C NumberText(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* source = TargetVariable(z, p, 1);
    TZunaVariable* v = TargetVariable(z, p, 2);
    if (source && v) z.AssignVariable(*v, std::to_string(SafeStrToInt(source->AsText())));
    return C::Continue;
}

C TextToNumber(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* source = TargetVariable(z, p, 1);
    TZunaVariable* v = TargetVariable(z, p, 2);
    if (source && v) z.AssignVariable(*v, SafeStrToInt(source->AsText()));
    return C::Continue;
}

// Saved variables live in the settings under the application's title.
std::string SettingName(TfmZuna& z, const TZunaVariable& v) {
    return z.platform.application->Title() + "\\" + v.Name;
}

C SaveVariable(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* v = TargetVariable(z, p, 1);
    if (!v) return C::Continue;
    RegistrySettings settings(z.platform);
    if (v->ValueKind == kValueInteger)
        settings.WriteInteger(SettingName(z, *v), v->AsInteger());
    else if (v->ValueKind == kValueText)
        settings.WriteText(SettingName(z, *v), v->AsText());
    return C::Continue;
}

C LoadVariable(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* v = TargetVariable(z, p, 1);
    if (!v) return C::Continue;
    RegistrySettings settings(z.platform);
    if (v->ValueKind == kValueInteger)
        z.AssignVariable(*v, settings.ReadInteger(SettingName(z, *v), 0));
    else if (v->ValueKind == kValueText)
        z.AssignVariable(*v, settings.ReadText(SettingName(z, *v), ""));
    return C::Continue;
}

C DeleteSavedVariable(TfmZuna& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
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
