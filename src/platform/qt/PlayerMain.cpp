// vezozadore [ARGS]: the character player on the desktop. It decides its
// launch mode from its own file name and the command line, then runs the
// launcher over the real desktop backend.
#include <QApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <string_view>

#include "app/LaunchOptions.h"
#include "app/ScreenSaverInstall.h"
#include "app/ufmPlayer.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtSignals.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtX11.h"
#include "script/uZuna.h"

namespace {

// Only one screen-saver copy runs at a time.
constexpr const char* kSaverLockName = "ZORUZOVIVozidozar";
constexpr const char* kDefaultTitle = "Screen Zuna Viewer";

// The application icon: a round face in the player's colours (the tray and
// the About box show it).
vz::Image ApplicationIcon() {
    vz::Image icon(32, 32, 0);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            double dx = x - 15.5, dy = y - 15.5, r = std::sqrt(dx * dx + dy * dy);
            if (r < 14.5) icon.SetPixel(x, y, r > 12.5 ? 0xFF1E3A8Au : 0xFFF59E0Bu);
        }
    for (int32_t y = 10; y < 14; ++y)
        for (int32_t x : {10, 11, 20, 21}) icon.SetPixel(x, y, 0xFF1E3A8Au);
    for (int32_t x = 10; x < 22; ++x) icon.SetPixel(x, 21 + (x == 10 || x == 21 ? -1 : 0), 0xFF1E3A8Au);
    return icon;
}

// With VZ_FRAME_LOG=FILE the player writes one line per frame step:
// "<steady microseconds> <animation> <frame> <frame duration in ms>". The
// frame-timing benchmark reads it after ending the player with SIGTERM, which
// ends it cleanly: the lines are written in large blocks, not one by one.
class FrameLog : public vz::ICharacterEvents {
public:
    FrameLog(std::FILE* out, vz::TfmZuna& character) : out_(out), character_(character) {
        std::setvbuf(out_, nullptr, _IOFBF, 1 << 20);
    }
    ~FrameLog() override { std::fclose(out_); }
    void OnFrame(int32_t anim, int32_t frame, int32_t) override {
        auto now = std::chrono::steady_clock::now().time_since_epoch();
        long long us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
        int duration = -1;
        const auto& animations = character_.Package().Animations;
        if (anim >= 0 && size_t(anim) < animations.size() && frame >= 0 &&
            size_t(frame) < animations[size_t(anim)].Frames.size())
            duration = animations[size_t(anim)].Frames[size_t(frame)].Duration * 10;
        std::fprintf(out_, "%lld %d %d %d\n", us, int(anim), int(frame), duration);
    }

private:
    std::FILE* out_;
    vz::TfmZuna& character_;
};

constexpr const char* kUsage =
    "vezozadore - play animated desktop characters\n\n"
    "usage: vezozadore [SWITCHES...] [PACKAGE.zpf]\n"
    "       vezozadore --watch PACKAGE.zpf\n"
    "       vezozadore --help | --version\n\n"
    "switches:\n"
    "  --watch PACKAGE   play PACKAGE and reload it whenever the file changes\n"
    "  -ZPFPATHfolder    the folder the package's scripts take as theirs\n"
    "  -VSname=value     preset a variable before the start scripts run\n"
    "  -VEn              run as companion number n\n"
    "  -VHtitle          the title of the copy that started this one\n"
    "  -DLLfolder        the folder of the media plug-ins\n"
    "  -SCRPREVIEW       run as a screen-saver preview (moving the mouse ends it)\n"
    "  -INSTALL          make the program the desktop's screen saver\n"
    "  /S /C /P          (as NAME.scr) run, configure or preview the screen saver\n\n"
    "Without a package the program plays the one appended to it.\n"
    "See vezozadore(1).\n";

// "--help" and "--version" as the only argument answer on standard output,
// without a desktop.
std::optional<int> AnswerInformationSwitch(int argc, char** argv) {
    if (argc != 2) return std::nullopt;
    std::string_view arg = argv[1];
    if (arg == "--help" || arg == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (arg == "--version") {
        std::printf("vezozadore %s\n", VZ_VERSION);
        return 0;
    }
    return std::nullopt;
}

// How often the heap's free pages are handed back to the system.
constexpr int kTrimEveryMs = 60 * 1000;

// A character plays for days: what its first balloon, form or sound left
// free in the middle of the heap is handed back to the system now and then,
// so the resident size stays what the player holds.
void ReturnFreeMemoryNowAndThen(QApplication& app) {
#ifdef __GLIBC__
    auto* trim = new QTimer(&app);
    QObject::connect(trim, &QTimer::timeout, [] { malloc_trim(0); });
    trim->start(kTrimEveryMs);
#else
    (void)app;
#endif
}

// The saver preview: the application icon centred in the window the
// desktop's settings hand over (its id in decimal).
void DrawPreview(const std::string& windowText, const vz::Image& icon) {
    char* end = nullptr;
    unsigned long id = std::strtoul(windowText.c_str(), &end, 10);
    if (id == 0 || !end || *end != 0) return;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!vz::qt::x11::WindowViewable(id)) {
        if (std::chrono::steady_clock::now() > deadline) return;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    auto box = vz::qt::x11::OuterRect(id);
    if (!box) return;
    vz::PreviewIconPlace at = vz::PreviewIconPosition(0, 0, box->right - box->left - 1,
                                                      box->bottom - box->top - 1, icon.Width(),
                                                      icon.Height());
    vz::qt::x11::DrawOpaquePixels(id, {icon.Pixels().data(), icon.Width(), icon.Height()}, at.x,
                                  at.y);
}

}  // namespace

int main(int argc, char** argv) {
    vz::qt::InstallTerminationHandlers();
    if (std::optional<int> answered = AnswerInformationSwitch(argc, argv)) return *answered;
    vz::qt::PreferX11();
    QApplication app(argc, argv);
    // Message boxes are windows too: closing the last of them must not end
    // the player; only the launcher does.
    QApplication::setQuitOnLastWindowClosed(false);

    std::vector<std::string> args;
    for (const QString& a : QApplication::arguments().mid(1)) args.push_back(vz::qt::ToCp1252(a));
    // XScreenSaver names the window its display modes draw in this way.
    if (const char* w = std::getenv("XSCREENSAVER_WINDOW"); w && !vz::SaverHostWindow(args)) {
        args.insert(args.begin(), w);
        args.insert(args.begin(), vz::kWindowIdSwitch);
    }
    std::optional<uint64_t> hostWindow = vz::SaverHostWindow(args);

    vz::qt::QtPlatform desktop;
    vz::Platform& platform = desktop.Get();
    std::string exe = platform.folders->ExecutablePath();
    vz::EntryDecision entry = vz::DecideEntry(exe, args);

    vz::qt::SingleInstanceLock saverLock(kSaverLockName);
    if (hostWindow) {
        // The daemon decides how many copies run (one per screen).
        if (!desktop.Windows().HostIn(*hostWindow)) {
            std::fprintf(stderr, "vezozadore: no window 0x%llx to play in\n",
                         static_cast<unsigned long long>(*hostWindow));
            return 1;
        }
    } else if (entry.screenSaverFile) {
        if (entry.install) {
            if (vz::SetDefaultScreenSaver(platform, exe) != 0)
                platform.dialogs->ShowMessage(vz::kCannotSetScreenSaver, vz::MessageKind::Error);
            return 0;
        }
        if (!saverLock.Acquire()) return 0;  // another saver copy runs
        if (entry.saverMode == vz::SaverMode::Preview) {
            DrawPreview(entry.secondArg, ApplicationIcon());
            return 0;
        }
        // No daemon handed over a window: the saver blacks the screen itself.
        if (entry.saverMode == vz::SaverMode::Run && !desktop.Windows().CoverScreen())
            std::fprintf(stderr, "vezozadore: cannot cover the screen; playing over the desktop\n");
    }

    platform.application->SetTitle(entry.title.value_or(kDefaultTitle));
    desktop.Dialogs().SetDefaultCaption(platform.application->Title());
    std::unique_ptr<FrameLog> frameLog;  // outlives the player, which reports to it
    vz::TfmPlayer player(platform, args, ApplicationIcon());
    if (const char* path = std::getenv("VZ_FRAME_LOG")) {
        player.OnCharacterCreated = [&frameLog, path](vz::TfmZuna& character) {
            if (frameLog) return;
            if (std::FILE* out = std::fopen(path, "w")) {
                frameLog = std::make_unique<FrameLog>(out, character);
                character.SetEvents(frameLog.get());
            }
        };
    }
    // "--watch PACKAGE": what became of each rebuild goes to standard error.
    player.OnWatchMessage = [](const std::string& text) {
        std::fprintf(stderr, "vezozadore: %s\n", text.c_str());
    };
    if (vz::qt::TerminationRequested()) return 0;
    player.FormCreate();
    // The dialogs' caption follows the application title the package set.
    desktop.Dialogs().SetDefaultCaption(platform.application->Title());
    if (player.Characters.empty()) return 0;  // nothing could be opened
    if (vz::qt::TerminationRequested()) return 0;
    vz::qt::QuitOnTerminationSignals(*platform.loop);
    ReturnFreeMemoryNowAndThen(app);
    return platform.loop->Run();
}
