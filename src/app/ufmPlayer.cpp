#include "app/ufmPlayer.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "app/CharacterPartners.h"
#include "expr/SystemValues.h"
#include "package/EventNumbers.h"
#include "package/uZPF.h"
#include "script/uZuna.h"

namespace vz {

namespace {

MenuItem* Builtin(TfmZuna& c, BuiltinItem item) {
    return FindMenuItem(c.Menu(), kBuiltinMenuIdBase + int32_t(item));
}

// How long the balloon tells why a rebuilt package was not taken (ticks of
// the character's 100 ms clock).
constexpr int32_t kWatchBalloonTicks = 80;

}  // namespace

std::string ReloadProblem(const TZPF& zpf) {
    switch (zpf.Outcome) {
        case LoadOutcome::Complete:
        case LoadOutcome::TrailerDamaged:
            break;
        case LoadOutcome::Unreadable: return "the file cannot be read";
        case LoadOutcome::NotDecodable: return "the file is not a complete package";
        case LoadOutcome::WrongMagic: return "the file is not a package";
        case LoadOutcome::Truncated: return "the package ends early";
        case LoadOutcome::None:
        case LoadOutcome::NoTrailer: return "the file holds no package";
    }
    // The start sequence would end the program over such a package.
    for (const TZunaEvent& a : zpf.Animations)
        if (a.Kind == kKindIdle || a.Kind == kKindStart) return {};
    for (const auto& script : zpf.Scripts)
        if (script->Trigger == int32_t(Trigger::Start)) return {};
    return "the package has no idle or start-up animation and no start script";
}

TfmPlayer::TfmPlayer(const Platform& platform, std::vector<std::string> args, Image icon)
    : platform_(platform), args_(std::move(args)), icon_(std::move(icon)) {
    StartSystemState(state_, platform_);
    temporaryFiles_ = std::make_unique<TTemporaryFile>(platform_, [random = platform_.random](int n) {
        return random ? int(random->Below(n)) : 0;
    });
    state_.TemporaryFiles = temporaryFiles_.get();
}

TfmPlayer::~TfmPlayer() {
    watcher_.reset();
    if (Tray) Tray->SetMenu(nullptr, nullptr);
    Tray.reset();
    Characters.clear();
    extraFiles_.clear();
    state_.TemporaryFiles = nullptr;
    temporaryFiles_.reset();
    // The authoring tool hands over a temporary package under this exact name.
    if (!args_.empty() && IsPreviewPackage(args_[0])) {
        std::error_code ec;
        std::filesystem::remove(args_[0], ec);
    }
}

void TfmPlayer::FormCreate() {
    try {
        OpenCharacter("");
    } catch (const std::exception&) {
        platform_.dialogs->ShowMessage(kErrorLoadingApplication, MessageKind::Error);
    }
    std::optional<std::string> watched = ParseLaunchSwitches(args_).watchPath;
    if (!watched || Characters.empty() || closing_) return;
    watcher_ = std::make_unique<PackageWatcher>(
        platform_, *watched, [this, path = *watched] { ReloadCharacter(path); },
        [this] {
            // The reload pulls the character away: never from under its own
            // code (a script, a menu, a modal box).
            if (closing_ || platform_.loop->NestedLoops() > 0) return true;
            for (const auto& c : Characters)
                if (c->Runner().Guard().Running()) return true;
            return false;
        });
}

void TfmPlayer::ReloadCharacter(const std::string& path) {
    auto package = std::make_unique<TZPF>();
    package->LoadFromFile(path);
    std::string problem = ReloadProblem(*package);
    if (!problem.empty()) {
        std::string text = path + ": " + problem + "; the character plays on";
        if (OnWatchMessage) OnWatchMessage(text);
        if (!Characters.empty()) {
            TfmZuna& old = *Characters.front();
            old.Voice().Say(text, old.Stage().Left(), old.Stage().Top(), kWatchBalloonTicks);
        }
        return;
    }
    std::optional<Point> place;
    if (!Characters.empty())
        place = Point{Characters.front()->Stage().Left(), Characters.front()->Stage().Top()};
    if (Tray) {
        Tray->SetMenu(nullptr, nullptr);
        Tray->Hide();
        Tray.reset();
    }
    Characters.clear();
    reloaded_ = std::move(package);
    try {
        OpenCharacter("");
    } catch (const std::exception& e) {
        if (OnWatchMessage) OnWatchMessage(path + ": " + e.what());
    }
    reloaded_.reset();
    if (Characters.empty() || Characters.front()->Closed()) return;
    TfmZuna& c = *Characters.front();
    if (place) c.Runner().RunEvent([&] { c.Stage().MoveTo(place->x, place->y); });
    if (OnWatchMessage) OnWatchMessage(path + ": reloaded");
}

void TfmPlayer::LoadPackageFile(TZPF& zpf, const std::string& path) {
    if (zpf.LoadFromFile(path) != LoadOutcome::Unreadable) return;
    platform_.dialogs->ShowMessage(kErrorDecodingFile, MessageKind::Error);
    throw std::runtime_error("cannot read " + path);
}

TfmZuna& TfmPlayer::CreateCharacter(const std::string& path) {
    std::unique_ptr<TZPF> package =
        path.empty() && reloaded_ ? std::move(reloaded_) : std::make_unique<TZPF>();
    TZPF& zpf = *package;
    bool first = Characters.empty();
    // Only a program starting hands over to a copy already running: a reload
    // by the watch would find itself.
    const bool programStart = !openedOnce_;
    openedOnce_ = true;
    LaunchSwitches switches = ParseLaunchSwitches(args_);
    if (!path.empty()) {
        LoadPackageFile(zpf, path);
    } else {
        if (switches.pluginDll) zpf.PluginDll = *switches.pluginDll;
        if (switches.packageDir) zpf.PackageDir = *switches.packageDir;
        if (zpf.Outcome != LoadOutcome::None) {
            FromFile = true;  // the watch loaded the named package already
        } else if (switches.packagePath) {
            LoadPackageFile(zpf, *switches.packagePath);
            FromFile = true;
        } else {
            zpf.LoadFromExe(platform_.folders->ExecutablePath());
            extraFiles_.push_back(WriteExtraFiles(zpf, platform_.folders->TempFolder()));
        }
    }
    // The switches every character takes, in argument order.
    for (const PresetVariable& p : switches.presets)
        if (TZunaVariable* v = zpf.VariableAt(p.index); v && !v->IsSystem())
            v->Assign(ZunaValue(p.value));
    if (switches.companionTitle) zpf.Title = *switches.companionTitle;
    if (switches.parentTitle) ParentTitle = *switches.parentTitle;

    Characters.push_back(std::make_unique<TfmZuna>(platform_, std::move(package), state_));
    TfmZuna& c = *Characters.back();
    CharacterLaunch& launch = c.Launch();
    launch.CharacterClosed = [this, &c] { return CharacterClosed(c); };
    launch.OpenCharacter = [this](const std::string& file) { OpenCharacter(file); };
    if (path.empty()) launch.StayOnTopChanged = [this, &c] { StayOnTopChanged(c); };
    launch.PreviewMode = FromFile;
    std::string exe = platform_.folders->ExecutablePath();
    launch.ScreenSaverMode = IsScreenSaverRun(exe, args_);
    EntryDecision entry = DecideEntry(exe, args_);
    launch.SaverConfigure = entry.screenSaverFile && entry.saverMode == SaverMode::Configure;
    launch.ExecutablePath = exe;
    launch.AppIcon = icon_;
    if (first) {
        const std::string& title = c.Package().Title;
        platform_.application->SetTitle(title);
        // A program is its character; a package file names itself in its
        // character record.
        bool namesItself = zpf.HasCharacterRecord || zpf.Container == ContainerKind::Exe;
        if (programStart && HandsOverToRunningCopy(exe, args_, title, namesItself) &&
            platform_.instances->Post(title, kMsgShow, 0))
            handedOver_ = true;
        else
            platform_.instances->Listen(title);
    }
    return c;
}

void TfmPlayer::OpenCharacter(const std::string& path) {
    TfmZuna& c = CreateCharacter(path);
    if (handedOver_) {
        Characters.clear();
        return;
    }
    AttachPartners(c);
    if (OnCharacterCreated) OnCharacterCreated(c);
    bool first = path.empty();
    bool tray = first && c.Package().Option(2);
    if (tray) Tray = platform_.menus->CreateTrayIcon();
    // Without a tray host the character goes the no-tray way: no Hide.
    tray = tray && Tray;
    if (tray) {
        Tray->SetIcon(icon_);
        Tray->SetHint(c.Package().Title.substr(0, kTrayHintMaxLength));
        Tray->SetMenu(&c.Menu(), [&c](int32_t id) { c.MenuCommand(id); });
        c.Launch().MenuChanged = [this] {
            if (Tray) Tray->MenuChanged();
        };
        Tray->Show();
    }
    c.StartCharacter();
    if (c.Closed()) return;
    // The start sequence built the menu; the launcher's own adjustments
    // follow it. Without a tray icon there is no way back from Hide.
    if (first && !tray) {
        if (MenuItem* hide = Builtin(c, BuiltinItem::Hide)) hide->visible = false;
        if (MenuItem* sep = Builtin(c, BuiltinItem::Separator2)) sep->visible = false;
    }
    if (first && c.MenuState().MuteChecked) c.SetPackageSound(false);
    // Copies talk to the character: a close request from the parent must not
    // be echoed back to it.
    platform_.instances->SetHandler([this, &c](int32_t code, int32_t param) {
        if (code == kMsgClose) ParentTitle.clear();
        c.OnInstanceMessage(code, param);
    });
    c.ReportMenu();
}

int32_t TfmPlayer::CharacterClosed(TfmZuna& character) {
    (void)character;
    if (closing_) return 0;
    closing_ = true;
    for (const std::string& title :
         CloseMessageTargets(platform_.application->Title(), ParentTitle))
        platform_.instances->Post(title, kMsgClose, kMsgClose);
    if (Tray) Tray->Hide();
    platform_.loop->Quit(0);
    return 0;
}

void TfmPlayer::StayOnTopChanged(TfmZuna& character) {
    // The launcher has no visible window of its own: nothing to restack.
    (void)character;
}

}  // namespace vz
