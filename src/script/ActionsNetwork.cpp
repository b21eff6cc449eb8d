// System and network actions: addresses and files opened through the shell,
// keys and clicks sent to other programs, run on startup, companion
// characters, file downloads, and Get/Set Property of menu entries, sounds
// and the sender's menu item. All of them continue the script.
#include "package/uZPF.h"
#include "platform/Platform.h"
#include "script/ActionContext.h"
#include "script/ActionTable.h"
#include "script/ActionsProperties.h"
#include "script/CharacterHttp.h"
#include "script/CharacterLaunch.h"
#include "script/CommandLine.h"
#include "script/DownloadFile.h"
#include "script/ScriptRunner.h"
#include "script/SendKeys.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

using R = ControlResult;
// Every handler here returns this value, so system and network actions never alter the flow of the
// script.
constexpr R kGo = R::Continue;

R OpenAddressAction(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    OpenAddress(*z.platform.shell, p.Text(1));
    return kGo;
}

R SendKeysAction(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    SendKeysToWindow(*z.platform.desktop, *z.platform.input, *z.platform.loop, p.Text(1),
                     p.Text(2));
    return kGo;
}

R RightClick(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    ClickButton(*z.platform.input, MouseButton::Right, p.Int(1));
    return kGo;
}

R LeftClick(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    ClickButton(*z.platform.input, MouseButton::Left, p.Int(1));
    return kGo;
}

R DoubleClickAction(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    DoubleClick(*z.platform.input, *z.platform.loop, p.Int(1));
    return kGo;
}

R GlidePointerAction(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    GlidePointer(*z.platform.desktop, *z.platform.input, *z.platform.loop,
                 Point{p.Int(1), p.Int(2)}, p.Int(3));
    return kGo;
}

R RunFile(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    std::string file = z.texts.ResolveFile(p.Text(1));
    // An empty resolved path skips the shell call; P2 goes to the shell as the parameter text.
    if (!file.empty()) OpenThroughShell(*z.platform.shell, file, p.Text(2));
    return kGo;
}

R OpenAddressWithVariable(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // An empty P1 gives position -1, and a null variable means nothing is opened.
    TZunaVariable* v = z.runner.VariableAt(p.VarPos(1));
    if (!v) return kGo;
    // The address is built from the template in P2 and the variable's name and text value, and is
    // opened with empty parameters.
    OpenThroughShell(*z.platform.shell, AddressWithVariable(p.Text(2), v->Name, v->AsText()), "");
    return kGo;
}

R RunOnStartup(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    // Both startup actions do nothing in preview mode.
    if (!z.launch->PreviewMode) z.commands.SetRunOnStartup(true);
    return kGo;
}

R DoNotRunOnStartup(ActionContext& z, const ActionSlots&, const TZPFExeAction&, int32_t) {
    if (!z.launch->PreviewMode) z.commands.SetRunOnStartup(false);
    return kGo;
}

R LaunchCompanion(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    std::string file = z.texts.ResolveFile(p.Text(1));
    if (file.empty()) return kGo;
    // A reference, so the increment below stays in launch; the current value goes to the companion
    // first, e.g. 0, then the counter becomes 1, and as a uint8_t it wraps from 255 to 0.
    uint8_t& index = z.launch->CompanionIndex;
    OpenThroughShell(*z.platform.shell, z.launch->ExecutablePath,
                     CompanionParameters(file, index, z.platform.application->Title()));
    ++index;
    return kGo;
}

R OpenCompanion(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    std::string file = z.texts.ResolveFile(p.Text(1));
    if (file.empty()) return kGo;
    // The open callback may be unset; the companion counter is still advanced.
    if (z.launch->OpenCharacter) z.launch->OpenCharacter(file);
    ++z.launch->CompanionIndex;
    return kGo;
}

R DownloadFileAction(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    int32_t onSuccess = p.Int(2);
    int32_t onFailure = p.Int(3);
    // The sender is captured before the download and handed to whichever script fires afterwards.
    ScriptSender sender = z.runner.Sender();
    DownloadPlaces places{
        .documentsFolder = z.platform.folders->DocumentsFolder(),
        .expandPathMacros = [&z](const std::string& s) { return z.texts.ExpandPathMacros(s); }};
    bool ok = false;
    try {
        ok = DownloadFile(*z.http, ScriptProxy(z.package), p.Text(1), p.Text(4), places).ok;
    } catch (const EActionLimit&) {
        throw;
    } catch (const EScriptNesting&) {
        throw;
    } catch (const std::exception&) {
        // Whatever went wrong on the way, the script hears of it only through
        // its failure script.
        ok = false;
    }
    // Scripts P2 and P3 are chosen by outcome: with P2 5 and P3 6, a failed download fires script
    // 6.
    z.runner.FireScript(ok ? onSuccess : onFailure, sender, "", "");
    return kGo;
}

R GetProperty(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    TZunaVariable* target = z.runner.VariableAt(p.VarPos(4));
    if (!target) return kGo;
    // Left at 0 when GetMenuProperty does not handle the kind, and then assigned anyway.
    ZunaValue value = int32_t(0);
    // Form controls are not reachable from here: they read as 0.
    GetMenuProperty(z, p.Int(1), p.Text(2), p.Int(3), value);
    z.runner.AssignVariable(*target, value);
    return kGo;
}

R SetProperty(ActionContext& z, const ActionSlots& p, const TZPFExeAction&, int32_t) {
    // P4 is passed as raw text, without any value-reference expansion.
    SetMenuProperty(z, p.Int(1), p.Text(2), p.Int(3), p.Text(4));
    return kGo;
}

}  // namespace

// GetProperty and SetProperty registered here are later replaced by the form group, which
// registers the same codes after this one.
void RegisterNetworkActions(ActionTable& table) {
    table.Register(ActionCode::OpenAddress, OpenAddressAction);
    table.Register(ActionCode::SendKeys, SendKeysAction);
    table.Register(ActionCode::RightClick, RightClick);
    table.Register(ActionCode::LeftClick, LeftClick);
    table.Register(ActionCode::DoubleClick, DoubleClickAction);
    table.Register(ActionCode::GlidePointer, GlidePointerAction);
    table.Register(ActionCode::RunFile, RunFile);
    table.Register(ActionCode::OpenAddressWithVariable, OpenAddressWithVariable);
    table.Register(ActionCode::RunOnStartup, RunOnStartup);
    table.Register(ActionCode::DoNotRunOnStartup, DoNotRunOnStartup);
    table.Register(ActionCode::LaunchCompanion, LaunchCompanion);
    table.Register(ActionCode::OpenCompanion, OpenCompanion);
    table.Register(ActionCode::DownloadFile, DownloadFileAction);
    table.Register(ActionCode::GetProperty, GetProperty);
    table.Register(ActionCode::SetProperty, SetProperty);
}

}  // namespace vz
