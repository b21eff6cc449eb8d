// The start sequence of a character window and the commands of its popup menu.
#include <filesystem>

#include "app/CharacterMenu.h"
#include "expr/SystemState.h"
#include "data/TextRules.h"
#include "script/uZuna.h"

namespace vz {

namespace {

constexpr const char* kNoStartCode = "No OnIdle/Startup code";
constexpr const char* kUninstaller = "unins000.exe";
// What the About box says when the package brings no text of its own, and
// where its link leads: the guide to making characters for this player.
constexpr const char* kDefaultAboutText =
    "This character was made with Screen Zuna Design and plays in Vezozadore, "
    "the desktop character player.";
constexpr const char* kAuthoringGuideAddress =
    "https://vezozadore.org/making-characters";

std::string ProgramFolderFile(const std::string& exe, const char* name) {
    if (exe.empty()) return {};
    return (std::filesystem::path(exe).parent_path() / name).string();
}

}  // namespace

void TfmZuna::InstallHooks() {
    TZunaVariableHooks hooks;
    hooks.OnMove = [this](int32_t x, int32_t y) { MoveTo(x, y); };
    hooks.OnAnimationName = [this](const std::string& name) { PlayByName(name); };
    hooks.OnAnimationIndex = [this](int32_t index) { PlayAnimation(0, 0, index); };
    hooks.OnFrameIndex = [this](int32_t index) { GoToFrame(index); };
    for (auto& v : Package->Variables) {
        if (v->IsSystem())
            v->Hooks.OnMove = hooks.OnMove;
        else
            v->Hooks = hooks;
    }
    Package->VariableHooks = hooks;

    Player.OnFrameDone = [this](const TZunaFrame& f) { OnFrameDone(f); };
    Player.OnPassEnd = [this](uint16_t kind) { OnPassEnd(kind); };
    Player.OnAnimationEnd = [this](uint16_t kind) { OnAnimationEnd(kind); };
    Player.OnSetRegion = [this](const Region& r) { OnSetRegion(r); };
    Player.OnDrawFrame = [this](int32_t index, size_t variant, const PreparedFrame& f) {
        Window->ShowPicture(f.picture);
        if (Events) Events->OnFrame(Package->CurrentAnimation, index, int32_t(variant));
    };
    Player.OnOpenDocument = [this](const std::string& doc) { platform.shell->Open(doc, ""); };
    Player.OnPlaySound = [this](const TZunaSound& s) {
        if (Sounds) Sounds->PlayFrameSound(s);
    };
    Player.OnStopSounds = [this] {
        if (Sounds) Sounds->StopFrameSounds();
    };
    Player.OnStepError = [this](const std::string& what) {
        if (Events) Events->OnScriptError(what);
    };
    platform.application->SetStateHandler([this](bool minimized) { OnApplicationState(minimized); });
    platform.instances->SetHandler([this](int32_t code, int32_t param) { OnInstanceMessage(code, param); });
    hooksInstalled_ = true;

    BalloonTicks = -1;
    Closing = FollowMouse = Dragging = HoldUpdates = false;
    SecondTicks = 0;
    HeldRegion.reset();
    AttachMode = 0;
}

void TfmZuna::EndProgram() {
    Closed = true;
    timer1_->SetEnabled(false);
    if (Events) Events->OnExit();
    platform.loop->Quit(0);
}

void TfmZuna::ShowAbout() {
    AboutBox box;
    box.title = Package->Title;
    box.icon = AppIcon;
    box.linkText = "Screen Zuna Design " + Package->DesignVersion;
    box.info = Package->AboutText.empty() ? kDefaultAboutText : Package->AboutText;
    box.onLink = [this] { platform.shell->Open(kAuthoringGuideAddress, ""); };
    platform.dialogs->ShowAbout(box);
}

void TfmZuna::ReportMenu() {
    if (Events) Events->OnMenu(Menu);
}

void TfmZuna::StartCharacter() {
    if (Events) Events->OnStart();
    SystemState().platform = &platform;
    InstallHooks();

    Menu = BuildCharacterMenu(*Package);
    auto item = [this](BuiltinItem i) { return BuiltinMenuItem(Menu, i); };
    if (Package->Option(0)) {
        item(BuiltinItem::StayOnTop)->visible = !Package->Option(8);
        MenuStayOnTop(false);
    }
    DragAllowed = Package->Option(1);
    if (UpperText(Package->Title).rfind("KESH_ZEZED", 0) == 0 || (Package->InfoFlags & 1) != 0)
        item(BuiltinItem::About)->visible = false;
    item(BuiltinItem::Mute)->visible = !Package->Sounds.empty() && !Package->Option(7);
    std::string uninstaller = ProgramFolderFile(ExecutablePath, kUninstaller);
    std::error_code ec;
    item(BuiltinItem::Uninstall)->visible =
        !uninstaller.empty() && std::filesystem::exists(uninstaller, ec) && !Package->Option(9);
    MenuItem* hide = item(BuiltinItem::Hide);
    hide->visible = hide->visible && !Package->Option(6);

    timer1_->SetEnabled(true);
    int32_t started = 0;
    RunEvent([&] {
        for (size_t i = 0; i < Package->Scripts.size(); ++i) {
            const TZunaScript& s = *Package->Scripts[i];
            if (s.Trigger != 2) continue;
            ++started;
            if (Events) Events->OnTrigger(2, s.Id);
            FireScript(s.Id, TSender{}, "", "");
        }
    });
    if (Closed) return;
    if (SaverConfigure) {
        // The saver's settings: the About box stands for them; the
        // character itself never starts.
        ShowAbout();
        EndProgram();
        return;
    }
    RunEvent([&] {
        PlayAnimation(kKindStart, 0, -1);
        if (!Player.Running()) PlayAnimation(kKindIdle, 0, -1);
    });
    if (Closed) return;
    MenuItem* startup = item(BuiltinItem::RunOnStartup);
    if (Player.Running()) {
        startup->visible = Package->Option(3);
        if (startup->visible) {
            if (Package->Title.empty() || PreviewMode) {
                startup->caption = "Run on startup disabled on preview";
                startup->enabled = false;
            } else {
                auto entry = platform.shell->StartupEntry(Package->Title);
                RunOnStartupChecked = entry && SameName(*entry, ExecutablePath);
                startup->checked = RunOnStartupChecked;
            }
        }
    } else if (started == 0) {
        platform.dialogs->ShowMessage(kNoStartCode);
        EndProgram();
        return;
    }
    ReportMenu();
    Window->Show();
    Window->BringToFront();
    if (Events) Events->OnShow();
}

// --- menu commands

void TfmZuna::MenuCommand(int32_t itemId) {
    RunEvent([&] {
        if (itemId < kBuiltinMenuIdBase) {
            MenuEntryClicked(itemId);
            return;
        }
        switch (BuiltinItem(itemId - kBuiltinMenuIdBase)) {
            case BuiltinItem::Hide: MenuHideShow(); break;
            case BuiltinItem::Mute: MenuMute(!MuteChecked); break;
            case BuiltinItem::About: ShowAbout(); break;
            case BuiltinItem::RunOnStartup: {
                RunOnStartupChecked = !RunOnStartupChecked;
                BuiltinMenuItem(Menu, BuiltinItem::RunOnStartup)->checked = RunOnStartupChecked;
                platform.shell->SetStartupEntry(Package->Title,
                                                RunOnStartupChecked ? ExecutablePath : "");
                ReportMenu();
                break;
            }
            case BuiltinItem::StayOnTop: MenuStayOnTop(true); break;
            case BuiltinItem::Uninstall:
                CloseWindow();
                platform.shell->Open(ProgramFolderFile(ExecutablePath, kUninstaller), "");
                break;
            case BuiltinItem::Close: MenuClose(); break;
            default: break;
        }
    });
}

void TfmZuna::SetPackageSound(bool on) {
    Package->SoundOff = !on;
    Player.Muted = !on;
}

void TfmZuna::MenuHideShow() {
    MenuItem* item = BuiltinMenuItem(Menu, BuiltinItem::Hide);
    bool table = Package->TextTable.size() >= 8;
    if (Window->IsVisible()) {
        if (Balloon) Balloon->Hide();
        BalloonTicks = -1;
        Window->Hide();
        item->caption = table ? Package->TextTable[7] : "Show";
        SetPackageSound(false);
        if (Events) Events->OnHide();
    } else {
        Window->Show();
        item->caption = table ? Package->TextTable[4] : "Hide";
        SetPackageSound(true);
        if (Events) Events->OnShow();
    }
    ReportMenu();
}

void TfmZuna::MenuMute(bool checked) {
    MuteChecked = checked;
    BuiltinMenuItem(Menu, BuiltinItem::Mute)->checked = checked;
    SetPackageSound(!checked);
    if (checked && Sounds) Sounds->StopAll();
    ReportMenu();
}

void TfmZuna::MenuStayOnTop(bool fromClick) {
    StayOnTopChecked = !StayOnTopChecked;
    BuiltinMenuItem(Menu, BuiltinItem::StayOnTop)->checked = StayOnTopChecked;
    Window->SetStayOnTop(StayOnTopChecked);
    if (Balloon) Balloon->SetStayOnTop(StayOnTopChecked);
    if (fromClick) {
        TZunaEvent* a = CurrentAnimation();
        if (a && Player.FramePosition >= 1) Player.ShowFrame(Player.FramePosition - 1, a->Variant);
    }
    if (StayOnTopChanged) StayOnTopChanged();
    ReshapeWindows();
    ReportMenu();
}

void TfmZuna::MenuClose() {
    Closing = true;
    PlayAnimation(kKindClose, 0, -1);
    if (!Player.Running() && !Closed) CloseWindow();
}

void TfmZuna::MenuEntryClicked(int32_t tag) {
    if (tag < 1 || size_t(tag) > Package->Menus.size()) return;
    const TZunaMenu& entry = Package->Menus[size_t(tag - 1)];
    FireScript(entry.ScriptId, TSender{SenderKind::MenuItem, tag, entry.Caption}, "", "");
}

void TfmZuna::CloseWindow() {
    if (Closed) return;
    Closed = true;
    // A failing close script must not keep the program from ending.
    RunEvent([this] { RaiseTrigger(1); });
    if (CharacterClosed) CharacterClosed();
    timer1_->SetEnabled(false);
    Player.StopAnimation();
    if (Balloon) Balloon->Hide();
    Window->Hide();
    if (!Package->Option(10)) platform.desktop->RedrawAll();
    if (Events) Events->OnExit();
    platform.loop->Quit(0);
}

}  // namespace vz
