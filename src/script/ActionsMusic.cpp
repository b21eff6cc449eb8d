// Package sounds as script objects: Set Property on object kind 2 (the form
// actions' Set Property tries it first).
#include "data/TextRules.h"
#include "package/uZPF.h"
#include "script/ActionContext.h"
#include "script/ActionTable.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

constexpr int32_t kObjectPackageSounds = 2;

}  // namespace

bool SetPackageSoundProperty(ActionContext& z, const ActionSlots& p) {
    if (p.Int(1) != kObjectPackageSounds) return false;
    const std::string wanted = UpperText(p.Text(2));
    const std::string path = z.texts.ValueRefText(p.Text(4));
    for (TZunaSound& sound : z.package.Sounds)
        if (UpperText(sound.Name) == wanted) sound.SecondPath = path;
    return true;
}

}  // namespace vz
