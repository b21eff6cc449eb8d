// Setting, converting and persisting variables, and random numbers.
#include "data/IntegerText.h"
#include "data/RegistrySettings.h"
#include "package/Sha1.h"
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

// The title every package file shows when it has none of its own.
constexpr const char* kPlainTitle = "Screen Zuna Viewer";
// Under the shared store: each plain package's own store, and which package
// file claimed each store name first.
constexpr const char* kPackageStores = "Packages";
constexpr const char* kStoreOwners = "Package owners";

std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The store (a sub-key of the settings) a character's saved variables live
// in. A package with a title of its own keeps the store of its title, shared
// with nothing else. Package files without one all show the same title, so
// each gets a store named after its file; a second package file of the same
// name elsewhere gets one named by a digest of its path instead.
std::string StoreName(ActionContext& z, bool claim) {
    std::string store = z.platform.application->Title();
    const TZPF& package = z.package;
    std::string file = BaseName(package.SourceFile);
    if (file.empty() || package.Title != kPlainTitle || store != kPlainTitle) return store;
    RegistrySettings settings(z.platform);
    std::string ownerSetting = store;
    ownerSetting.append("\\").append(kStoreOwners).append("\\").append(file);
    std::string owner = settings.ReadText(ownerSetting, "");
    if (owner.empty() && claim) settings.WriteText(ownerSetting, package.SourceFile);
    store.append("\\").append(kPackageStores).append("\\").append(file);
    if (!owner.empty() && owner != package.SourceFile)
        store.append(" ").append(
            Sha1Hex(package.SourceFile.data(), package.SourceFile.size()).substr(0, 12));
    return store;
}

std::string SettingName(ActionContext& z, const TZunaVariable& v, bool claim = false) {
    std::string name = StoreName(z, claim);
    name.append("\\").append(v.Name);
    return name;
}

// Where values were saved before each package file had a store of its own.
std::string SharedSettingName(ActionContext& z, const TZunaVariable& v) {
    return z.platform.application->Title() + "\\" + v.Name;
}

C SaveVariable(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* v = TargetVariable(z, p, 1);
    if (!v) return C::Continue;
    RegistrySettings settings(z.platform);
    if (v->ValueKind == kValueInteger)
        settings.WriteInteger(SettingName(z, *v, true), v->AsInteger());
    else if (v->ValueKind == kValueText)
        settings.WriteText(SettingName(z, *v, true), v->AsText());
    return C::Continue;
}

// Whether the settings hold a value of that name (of whatever type).
bool Stored(ActionContext& z, const std::string& name) {
    if (!z.platform.settings) return false;
    try {
        RegistrySettings settings(z.platform);
        return z.platform.settings
            ->ReadValue(settings.KeyOf(name), RegistrySettings::ValueNameOf(name))
            .has_value();
    } catch (const std::exception&) {
        return false;
    }
}

C LoadVariable(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* v = TargetVariable(z, p, 1);
    if (!v) return C::Continue;
    RegistrySettings settings(z.platform);
    // A value this package never saved in its own store may still be in the
    // shared one, from before stores were kept apart.
    std::string name = SettingName(z, *v);
    if (std::string shared = SharedSettingName(z, *v); name != shared && !Stored(z, name))
        name = shared;
    if (v->ValueKind == kValueInteger)
        z.runner.AssignVariable(*v, settings.ReadInteger(name, 0));
    else if (v->ValueKind == kValueText)
        z.runner.AssignVariable(*v, settings.ReadText(name, ""));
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
