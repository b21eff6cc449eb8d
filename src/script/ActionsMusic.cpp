// Package sounds as script objects: Set Property on object kind 2.
#include "data/TextRules.h"
#include "package/uZPF.h"
#include "script/ActionContext.h"
#include "script/ActionTable.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

constexpr int32_t kObjectPackageSounds = 2;

ControlResult SetProperty(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    SetPackageSoundProperty(z, p);
    return ControlResult::Continue;
}

}  // namespace

bool SetPackageSoundProperty(ActionContext& z, const ActionSlots& p) {
    if (p.Int(1) != kObjectPackageSounds) return false;
    const std::string wanted = UpperText(p.Text(2));
    const std::string path = z.texts.ValueRefText(p.Text(4));
    for (TZunaSound& sound : z.package.Sounds)
        if (UpperText(sound.Name) == wanted) sound.SecondPath = path;
    return true;
}

void RegisterMusicActions(ActionTable& table) {
    table.Register(ActionCode::SetProperty, SetProperty);
}

}  // namespace vz
