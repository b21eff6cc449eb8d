// Custom form actions: show, hide and close the package's forms, and read
// and change the properties of their controls. All of them continue the
// script; a missing form or control makes them do nothing.
#include "script/ActionContext.h"
#include "script/ActionTable.h"
#include "script/ActionsFormProperties.h"
#include "script/ActionsTextGroups.h"
#include "script/CharacterForms.h"
#include "script/ScriptRunner.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

using R = ControlResult;
constexpr R kGo = R::Continue;

// The form control a property action with this kind and name addresses:
// the form and the control's name on it; no form when none matches.
struct ControlTarget {
    TfmCustomForm* form = nullptr;
    std::string control;
};

ControlTarget FindTarget(ActionContext& z, int32_t kind, const std::string& name) {
    if (!z.forms) return {};
    if (kind == int32_t(PropertyObject::FormControl)) return {z.forms->FormWithControl(name), name};
    if (kind == int32_t(PropertyObject::Sender)) {
        const std::string& form = z.runner.SenderForm();
        const std::string& control = z.runner.SenderControl();
        if (form.empty() || control.empty()) return {};
        std::string qualified = form == control ? form : form + "." + control;
        return {z.forms->FormWithControl(qualified), control};
    }
    return {};
}

ZunaValue AsScriptValue(const FormPropertyValue& v) {
    if (const bool* b = std::get_if<bool>(&v)) return int32_t(*b ? 1 : 0);
    if (const int32_t* i = std::get_if<int32_t>(&v)) return *i;
    return std::get<std::string>(v);
}

R ShowForm(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (z.forms) z.forms->Show(p.Int(1), p.Int(2));
    return kGo;
}

R HideForm(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (z.forms) z.forms->Hide(p.Int(1));
    return kGo;
}

R HideAllForms(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (z.forms) z.forms->HideAll();
    return kGo;
}

R CloseForm(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    if (z.forms) z.forms->CloseForever(p.Int(1));
    return kGo;
}

R GetProperty(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* v = TargetVariable(z, p, 4);
    if (!v) return kGo;
    int32_t kind = p.Int(1);
    std::string name = p.Text(2);
    int32_t property = p.Int(3);
    ZunaValue value = int32_t(0);
    if (kind != int32_t(PropertyObject::FormControl))
        GetPackageObjectProperty(z, kind, name, property, value);
    // A script a form started reads its sender's value from the form.
    ControlTarget target = FindTarget(z, kind, name);
    if (target.form) value = AsScriptValue(target.form->GetProperty(target.control, property));
    z.runner.AssignVariable(*v, value);
    return kGo;
}

R SetProperty(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    int32_t kind = p.Int(1);
    std::string name = p.Text(2);
    int32_t property = p.Int(3);
    std::string raw = p.Text(4);
    ControlTarget target = FindTarget(z, kind, name);
    if (target.form) {
        target.form->SetProperty(target.control, property, z.texts.ValueRefText(raw));
        return kGo;
    }
    if (kind != int32_t(PropertyObject::FormControl)) SetPackageObjectProperty(z, kind, name, property, raw);
    return kGo;
}

}  // namespace

void RegisterFormActions(ActionTable& table) {
    table.Register(ActionCode::ShowForm, ShowForm);
    table.Register(ActionCode::HideForm, HideForm);
    table.Register(ActionCode::HideAllForms, HideAllForms);
    table.Register(ActionCode::CloseForm, CloseForm);
    table.Register(ActionCode::GetProperty, GetProperty);
    table.Register(ActionCode::SetProperty, SetProperty);
}

}  // namespace vz
