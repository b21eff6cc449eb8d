// The start sequence of a character window and the commands of its popup menu.
#include <filesystem>

#include "app/CharacterMenu.h"
#include "data/TextRules.h"
#include "package/SystemVariables.h"
#include "script/uZuna.h"

namespace vz {

namespace {

// Shown when no start script exists and no start or idle animation runs; the program then ends.
constexpr const char* kNoStartCode = "No OnIdle/Startup code";
// With this many entries the text table gives the Hide item its captions.
constexpr size_t kTextTableMenuCaptions = 8;
// These text-table indexes are used only when the table has at least kTextTableMenuCaptions
// entries.
constexpr size_t kTextHide = 4;
constexpr size_t kTextShow = 7;
// Package option: the desktop is not redrawn when the character closes.
constexpr size_t kOptionNoRedrawOnClose = 10;
// Looked for in the executable's folder, both to show the Uninstall item and to run it.
constexpr const char* kUninstaller = "unins000.exe";
// What the About box says when the package brings no text of its own, and
// where its link leads: the guide to making characters for this player.
constexpr const char* kDefaultAboutText =
    "This character was made with Screen Zuna Design and plays in Vezozadore, "
    "the desktop character player.";
constexpr const char* kAuthoringGuideAddress =
    "https://vezozadore.org/making-characters";

// An unknown executable path gives an empty result, which keeps the Uninstall item hidden.
std::string ProgramFolderFile(const std::string& exe, const char* name) {
    if (exe.empty()) return {};
    return (std::filesystem::path(exe).parent_path() / name).string();
}

}  // namespace

// Script writes to the package's system variables reach the stage and the runner through these
// hooks: position, animation by name or index, and frame.
void TfmZuna::InstallHooks() {
    VariableHooks hooks;
    hooks.OnMove = [this](int32_t x, int32_t y) { stage_->MoveTo(x, y); };
    hooks.OnAnimationName = [this](const std::string& name) { runner_->PlayByName(name); };
    hooks.OnAnimationIndex = [this](int32_t index) { stage_->PlayAnimation(0, 0, index); };
    hooks.OnFrameIndex = [this](int32_t index) { stage_->GoToFrame(index); };
    InstallVariableHooks(*package_, hooks);

    stage_->Start();
    // Only a screen-saver run lets user input end the character.
    if (launch_.ScreenSaverMode) stage_->WatchInputAsSaver();
    platform_.application->SetStateHandler(
        [this](bool minimized) { stage_->OnApplicationState(minimized); });
    platform_.instances->SetHandler(
        [this](int32_t code, int32_t param) { OnInstanceMessage(code, param); });
    hooksInstalled_ = true;
}

// Unlike CloseWindow, ending this way runs no close trigger and does not hide the window; setting
// closed_ makes the rest of StartCharacter return.
void TfmZuna::EndProgram() {
    closed_ = true;
    stage_->StopClock();
    if (events_) events_->OnExit();
    platform_.loop->Quit(0);
}

void TfmZuna::ShowAbout() {
    AboutBox box;
    box.title = package_->Title;
    box.icon = launch_.AppIcon;
    box.linkText = "Screen Zuna Design " + package_->DesignVersion;
    // A package with empty About text gets the default text.
    box.info = package_->AboutText.empty() ? kDefaultAboutText : package_->AboutText;
    std::string credits;
    // For version 2 by author A, the credits read "Version 2, by A"; with the author alone they
    // read "By A"; a link follows on its own line, or stands alone.
    if (!package_->CharacterVersion.empty()) credits += "Version " + package_->CharacterVersion;
    if (!package_->Author.empty()) credits += (credits.empty() ? "By " : ", by ") + package_->Author;
    if (!package_->Link.empty()) credits += (credits.empty() ? "" : "\n") + package_->Link;
    if (!credits.empty()) box.info += "\n\n" + credits;
    box.onLink = [this] { platform_.shell->Open(kAuthoringGuideAddress, ""); };
    platform_.dialogs->ShowAbout(box);
}

// Called after every change of menu state, so the event sink and the launcher always see the
// current menu.
void TfmZuna::ReportMenu() {
    if (events_) events_->OnMenu(menu_.Menu);
    if (launch_.MenuChanged) launch_.MenuChanged();
}

void TfmZuna::StartCharacter() {
    // Order matters here: hooks and the stage start before the menu is built, start scripts run
    // before the saver-configure branch, and the window shows only after these have run.
    if (events_) events_->OnStart();
    state_.platform = &platform_;
    InstallHooks();

    TZPF& zpf = *package_;
    menu_.Menu = BuildCharacterMenu(zpf);
    auto item = [this](BuiltinItem i) { return BuiltinMenuItem(menu_.Menu, i); };
    // MenuStayOnTop flips the current state, without the frame step that a click adds; option 8
    // only hides the item.
    if (zpf.Option(0)) {
        item(BuiltinItem::StayOnTop)->visible = !zpf.Option(8);
        MenuStayOnTop(false);
    }
    stage_->SetDragAllowed(zpf.Option(1));
    // Companion copies, whose title begins with the mark in any case, and packages with bit 0 of
    // InfoFlags set, get no About item.
    if (UpperText(zpf.Title).rfind("KESH_ZEZED", 0) == 0 || (zpf.InfoFlags & 1) != 0)
        item(BuiltinItem::About)->visible = false;
    item(BuiltinItem::Mute)->visible = !zpf.Sounds.empty() && !zpf.Option(7);
    std::string uninstaller = ProgramFolderFile(launch_.ExecutablePath, kUninstaller);
    std::error_code ec;
    // A failed existence check counts as absent, and option 9 hides the item even when the file
    // exists.
    item(BuiltinItem::Uninstall)->visible =
        !uninstaller.empty() && std::filesystem::exists(uninstaller, ec) && !zpf.Option(9);
    MenuItem* hide = item(BuiltinItem::Hide);
    // An item that the menu builder already hid stays hidden; option 6 hides it as well.
    hide->visible = hide->visible && !zpf.Option(6);

    stage_->StartClock();
    int32_t started = 0;
    // Every start-triggered script fires in package order inside one event, and started counts
    // them for the no-start check below.
    RunEvent([&] {
        for (size_t i = 0; i < zpf.Scripts.size(); ++i) {
            const TZunaScript& s = *zpf.Scripts[i];
            if (s.Trigger != int32_t(Trigger::Start)) continue;
            ++started;
            if (events_) events_->OnTrigger(s.Trigger, s.Id);
            runner_->FireScript(s.Id, ScriptSender{}, "", "");
        }
    });
    // A start script may have closed the program, and then nothing more runs.
    if (closed_) return;
    if (launch_.SaverConfigure) {
        // The saver's settings: its own settings form, or the About box when
        // the package has none; the character itself never starts.
        if (!forms_->ShowSaverSettings()) ShowAbout();
        EndProgram();
        return;
    }
    // The idle animation is played only when no start animation is running.
    RunEvent([&] {
        stage_->PlayAnimation(kKindStart, 0, -1);
        if (!stage_->Player().Running()) stage_->PlayAnimation(kKindIdle, 0, -1);
    });
    if (closed_) return;
    MenuItem* startup = item(BuiltinItem::RunOnStartup);
    // With no animation running but at least one start script, the program stays open and the
    // startup item is left as built.
    if (stage_->Player().Running()) {
        startup->visible = zpf.Option(3);
        if (startup->visible) {
            // Nameless packages and previews cannot register for startup, so the item is greyed
            // out with its caption replaced.
            if (zpf.Title.empty() || launch_.PreviewMode) {
                startup->caption = "Run on startup disabled on preview";
                startup->enabled = false;
            } else {
                auto entry = platform_.shell->StartupEntry(zpf.Title);
                // The item is checked only when the registered entry names this same executable.
                menu_.RunOnStartupChecked = entry && SameName(*entry, launch_.ExecutablePath);
                startup->checked = menu_.RunOnStartupChecked;
            }
        }
    } else if (started == 0) {
        platform_.dialogs->ShowMessage(kNoStartCode);
        EndProgram();
        return;
    }
    ReportMenu();
    stage_->Window().Show();
    stage_->Window().BringToFront();
    if (events_) events_->OnShow();
}

// --- menu commands

void TfmZuna::MenuCommand(int32_t itemId) {
    RunEvent([&] {
        // Ids below the built-in base are package menu tags; ids above it are built-in items
        // offset by the base.
        if (itemId < kBuiltinMenuIdBase) {
            MenuEntryClicked(itemId);
            return;
        }
        switch (BuiltinItem(itemId - kBuiltinMenuIdBase)) {
            case BuiltinItem::Hide: MenuHideShow(); break;
            case BuiltinItem::Mute: MenuMute(!menu_.MuteChecked); break;
            case BuiltinItem::About: ShowAbout(); break;
            case BuiltinItem::RunOnStartup: SetRunOnStartup(!menu_.RunOnStartupChecked); break;
            case BuiltinItem::StayOnTop: MenuStayOnTop(true); break;
            case BuiltinItem::Uninstall:
                // The window closes first, so the close trigger runs and the loop is told to quit
                // before the uninstaller opens.
                CloseWindow();
                platform_.shell->Open(ProgramFolderFile(launch_.ExecutablePath, kUninstaller), "");
                break;
            case BuiltinItem::Close: MenuClose(); break;
            default: break;
        }
    });
}

void TfmZuna::SetPackageSound(bool on) {
    // Both the package flag and the frame player's mute follow the new sound state.
    package_->SoundOff = !on;
    stage_->Player().Muted = !on;
}

void TfmZuna::MenuHideShow() {
    MenuItem* item = BuiltinMenuItem(menu_.Menu, BuiltinItem::Hide);
    const std::vector<std::string>& table = package_->TextTable;
    // With fewer than kTextTableMenuCaptions entries, the fixed captions Hide and Show are used.
    bool own = table.size() >= kTextTableMenuCaptions;
    IWindow& window = stage_->Window();
    if (window.IsVisible()) {
        // Hiding also silences the voice and mutes package sounds, and showing turns package
        // sounds back on.
        voice_->Silence();
        window.Hide();
        item->caption = own ? table[kTextShow] : "Show";
        SetPackageSound(false);
        if (events_) events_->OnHide();
    } else {
        window.Show();
        item->caption = own ? table[kTextHide] : "Hide";
        SetPackageSound(true);
        if (events_) events_->OnShow();
    }
    ReportMenu();
}

void TfmZuna::MenuMute(bool checked) {
    menu_.MuteChecked = checked;
    BuiltinMenuItem(menu_.Menu, BuiltinItem::Mute)->checked = checked;
    SetPackageSound(!checked);
    // Muting also stops sounds already playing, while unmuting only lets later sounds play.
    if (checked) voice_->StopAllSounds();
    ReportMenu();
}

void TfmZuna::MenuStayOnTop(bool fromClick) {
    bool& onTop = menu_.StayOnTopChecked;
    // Every window the character owns follows the new state: its own window, the balloon, the
    // forms and the canvases.
    onTop = !onTop;
    BuiltinMenuItem(menu_.Menu, BuiltinItem::StayOnTop)->checked = onTop;
    stage_->Window().SetStayOnTop(onTop);
    voice_->SetStayOnTop(onTop);
    forms_->SetCharacterStayOnTop(onTop);
    canvases_->SetStayOnTop(onTop);
    // On a click, with an animation at frame position 1 or later, the previous frame is shown
    // again; position 5 redraws frame 4 in the same variant.
    if (fromClick) {
        FramePlayer& player = stage_->Player();
        if (stage_->CurrentAnimation() && player.FramePosition >= 1)
            player.ShowFrame(player.FramePosition - 1, player.Variant);
    }
    if (launch_.StayOnTopChanged) launch_.StayOnTopChanged();
    // Window shapes are reapplied after the stacking change.
    stage_->ReshapeWindows();
    forms_->ReapplyRegions();
    ReportMenu();
}

void TfmZuna::MenuClose() {
    // When no close animation runs, the window closes at once; otherwise CloseWindow is not called
    // here.
    stage_->BeginClosing();
    stage_->PlayAnimation(kKindClose, 0, -1);
    if (!stage_->Player().Running() && !closed_) CloseWindow();
}

void TfmZuna::SetRunOnStartup(bool on) {
    menu_.RunOnStartupChecked = on;
    // Turning the option off passes an empty path for the title's entry.
    if (MenuItem* item = BuiltinMenuItem(menu_.Menu, BuiltinItem::RunOnStartup)) item->checked = on;
    // A nameless entry would be no entry of this character's at all.
    if (!package_->Title.empty())
        platform_.shell->SetStartupEntry(package_->Title, on ? launch_.ExecutablePath : "");
    ReportMenu();
}

void TfmZuna::MenuEntryClicked(int32_t tag) {
    // Tags count from 1, so tag 1 is Menus[0]; zero, negative tags and tags past the list do
    // nothing.
    if (tag < 1 || size_t(tag) > package_->Menus.size()) return;
    const TZunaMenu& entry = package_->Menus[size_t(tag - 1)];
    runner_->FireScript(entry.ScriptId, ScriptSender{SenderKind::MenuItem, tag, entry.Caption}, "", "");
}

void TfmZuna::CloseWindow() {
    // closed_ makes a second call do nothing.
    if (closed_) return;
    closed_ = true;
    // A failing close script must not keep the program from ending.
    RunEvent([this] { runner_->RaiseTrigger(Trigger::Close); });
    // The launcher is told before the clock stops and the window hides.
    if (launch_.CharacterClosed) launch_.CharacterClosed();
    stage_->StopClock();
    stage_->Player().StopAnimation();
    voice_->HideBalloon();
    stage_->Window().Hide();
    // Option 10 skips the desktop redraw.
    if (!package_->Option(kOptionNoRedrawOnClose)) platform_.desktop->RedrawAll();
    if (events_) events_->OnExit();
    platform_.loop->Quit(0);
}

}  // namespace vz
