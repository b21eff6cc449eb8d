// zpf run: plays a package on the simulated desktop with the virtual clock
// and prints what the character does as a trace, one JSON object per line.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Command.h"
#include "PackageInput.h"
#include "app/CharacterMenu.h"
#include "app/CharacterPartners.h"
#include "app/LaunchOptions.h"
#include "package/ExtraFiles.h"
#include "data/WireStream.h"
#include "expr/SystemState.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSettingsStore.h"
#include "platform/sim/SpeechTrace.h"
#include "script/uZuna.h"
#ifdef VZ_HAVE_CURL
#include "platform/qt/QtHttpCurl.h"
#endif

namespace zpf {

namespace {

using vz::sim::TraceFields;

// Longer variable values are cut in the trace (with their length given).
constexpr size_t kMaxTracedValue = 256;
// Actions a run may execute unless --max-actions says otherwise (0: no limit).
constexpr uint64_t kDefaultMaxActions = 5'000'000;

// The character's own events, written to the simulated desktop's trace.
class TraceEvents : public vz::ICharacterEvents {
public:
    explicit TraceEvents(vz::sim::TraceWriter& trace) : trace_(trace) {}
    void OnStart() override { trace_.Emit("start"); }
    void OnAnimation(int32_t index, const std::string& name) override {
        trace_.Emit("animation", {{"index", index}, {"name", name}});
    }
    void OnFrame(int32_t anim, int32_t frame, int32_t variant) override {
        trace_.Emit("frame", {{"anim", anim}, {"frame", frame}, {"variant", variant}});
    }
    void OnSlot(int32_t slot, int32_t script) override {
        trace_.Emit("slot", {{"n", slot}, {"script", script}});
    }
    void OnTrigger(int32_t trigger, int32_t script) override {
        trace_.Emit("trigger", {{"n", trigger}, {"script", script}});
    }
    void OnVariable(const std::string& name, const std::string& value) override {
        // A script that doubles a text again and again would otherwise write
        // its whole value on every assignment.
        if (value.size() <= kMaxTracedValue) {
            trace_.Emit("var", {{"name", name}, {"value", value}});
        } else {
            trace_.Emit("var", {{"name", name},
                                {"value", value.substr(0, kMaxTracedValue)},
                                {"length", value.size()}});
        }
    }
    void OnMenu(const vz::MenuModel& menu) override {
        trace_.Emit("menu", {{"items", vz::sim::MenuToJson(menu)}});
    }
    void OnShow() override { trace_.Emit("show"); }
    void OnHide() override { trace_.Emit("hide"); }
    void OnScriptError(const std::string& text) override {
        if (ended_) return;  // the script was stopped because the run ended
        trace_.Emit("script_error", {{"text", text}});
    }
    // The run reached its end inside a script (a Wait past --until).
    void EndReached() { ended_ = true; }
    bool Ended() const { return ended_; }
    void OnExit() override { Exit("close"); }
    void Exit(const std::string& reason) {
        if (exited_) return;
        exited_ = true;
        trace_.Emit("exit", {{"reason", reason}});
    }

private:
    vz::sim::TraceWriter& trace_;
    bool exited_ = false;
    bool ended_ = false;
};

// The character's event loop: the simulated clock, except that a Wait which
// would carry the clock past the end of the run ends the run there. A script
// looping with Wait would otherwise never return to the run's own loop.
class BoundedLoop : public vz::IEventLoop {
public:
    BoundedLoop(vz::sim::SimScheduler& clock, int64_t until) : clock_(clock), until_(until) {}
    void Attach(vz::TfmZuna* zuna, TraceEvents* events) {
        zuna_ = zuna;
        events_ = events;
    }
    int Run() override { return clock_.Run(); }
    void Quit(int code) override { clock_.Quit(code); }
    bool QuitRequested() const override { return clock_.QuitRequested(); }
    bool RunUntil(const std::function<bool()>& done) override { return clock_.RunUntil(done); }
    void Post(std::function<void()> fn) override { clock_.Post(std::move(fn)); }
    void Sleep(uint32_t ms) override {
        int64_t now = clock_.NowMs();
        if (now + int64_t(ms) <= until_ || !zuna_) {
            clock_.Sleep(ms);
            return;
        }
        clock_.Sleep(uint32_t(std::max<int64_t>(until_ - now, 0)));
        if (events_) events_->EndReached();
        zuna_->Runner().Halt();
        throw vz::EActionLimit("the run reached its end");
    }

private:
    vz::sim::SimScheduler& clock_;
    int64_t until_;
    vz::TfmZuna* zuna_ = nullptr;
    TraceEvents* events_ = nullptr;
};

struct RunOptions {
    std::string package;
    int64_t until = 10000;
    std::string input;
    uint64_t seed = 0;
    int32_t screenW = 0, screenH = 0;
    int32_t workareaBottom = -1;
    std::string now;
    std::string settings;
    std::string root;
    std::string windows;
    uint64_t maxActions = kDefaultMaxActions;
    std::string audioOut;
    std::string http;  // canned HTTP answers (JSON lines)
    bool net = false;  // real transfers instead
    std::vector<std::string> playerArgs;
};

int64_t ToNumber(const std::string& option, const std::string& text) {
    try {
        size_t used = 0;
        long long v = std::stoll(text, &used);
        if (used != text.size() || v < 0) throw std::invalid_argument(text);
        return v;
    } catch (const std::exception&) {
        throw std::invalid_argument(option + " wants a non-negative number, not '" + text + "'");
    }
}

RunOptions ParseOptions(const std::vector<std::string>& args) {
    RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            o.playerArgs.assign(args.begin() + long(i) + 1, args.end());
            break;
        }
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " wants a value");
            return args[++i];
        };
        if (a == "--until") {
            o.until = ToNumber(a, value());
        } else if (a == "--input") {
            o.input = value();
        } else if (a == "--seed") {
            o.seed = uint64_t(ToNumber(a, value()));
        } else if (a == "--screen") {
            const std::string& v = value();
            size_t x = v.find_first_of("xX");
            if (x == std::string::npos) throw std::invalid_argument("--screen wants WxH");
            o.screenW = int32_t(ToNumber(a, v.substr(0, x)));
            o.screenH = int32_t(ToNumber(a, v.substr(x + 1)));
            if (o.screenW <= 0 || o.screenH <= 0 || o.screenW > 100000 || o.screenH > 100000)
                throw std::invalid_argument("--screen wants a size between 1 and 100000");
        } else if (a == "--workarea-bottom") {
            o.workareaBottom = int32_t(ToNumber(a, value()));
        } else if (a == "--now") {
            o.now = value();
        } else if (a == "--settings") {
            o.settings = value();
        } else if (a == "--root") {
            o.root = value();
        } else if (a == "--windows") {
            o.windows = value();
        } else if (a == "--http") {
            o.http = value();
        } else if (a == "--net") {
            o.net = true;
        } else if (a == "--max-actions") {
            o.maxActions = uint64_t(ToNumber(a, value()));
        } else if (a == "--audio-out") {
            o.audioOut = value();
        } else if (!a.empty() && a[0] == '-') {
            throw std::invalid_argument("unknown option " + a);
        } else if (o.package.empty()) {
            o.package = a;
        } else {
            throw std::invalid_argument("more than one package given");
        }
    }
    if (o.package.empty()) throw std::invalid_argument("no package given");
    if (o.net && !o.http.empty()) throw std::invalid_argument("--http and --net exclude each other");
#ifndef VZ_HAVE_CURL
    if (o.net) throw std::invalid_argument("--net: this workbench was built without libcurl");
#endif
    return o;
}

vz::MouseButton ButtonNamed(const nlohmann::json& j) {
    std::string b = j.value("button", "left");
    if (b == "left") return vz::MouseButton::Left;
    if (b == "right") return vz::MouseButton::Right;
    throw std::invalid_argument("unknown button '" + b + "'");
}

int32_t IntField(const nlohmann::json& j, const char* name) {
    if (!j.contains(name) || !j[name].is_number_integer())
        throw std::invalid_argument(std::string("wants an integer \"") + name + "\"");
    return j[name].get<int32_t>();
}

// Reads the timed input and schedules each entry on the virtual clock.
void ScheduleInput(const std::string& path, vz::sim::SimPlatform& sim, vz::TfmZuna& zuna) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read input file " + path);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        try {
            nlohmann::json j = nlohmann::json::parse(line);
            if (!j.is_object()) throw std::invalid_argument("not an object");
            int64_t t = j.contains("t") ? int64_t(IntField(j, "t")) : 0;
            if (t < 0) throw std::invalid_argument("negative time");
            std::string op = j.value("op", "");
            std::function<void()> fn;
            auto& d = sim.Desktop();
            if (op == "press" || op == "release" || op == "click" || op == "double_click") {
                vz::Point p{IntField(j, "x"), IntField(j, "y")};
                vz::MouseButton b = ButtonNamed(j);
                fn = [&d, p, b, op] {
                    d.MoveCursor(p);
                    if (op == "press") d.Press(p, b);
                    else if (op == "release") d.Release(p, b);
                    else if (op == "click") d.Click(p, b);
                    else d.DoubleClick(p, b);
                };
            } else if (op == "move") {
                vz::Point p{IntField(j, "x"), IntField(j, "y")};
                fn = [&d, p] { d.MoveCursor(p); };
            } else if (op == "key_down" || op == "key_up") {
                int32_t vk = IntField(j, "vk");
                fn = [&d, vk, op] { op == "key_down" ? d.KeyDown(vk) : d.KeyUp(vk); };
            } else if (op == "menu") {
                std::string item = j.value("item", "");
                fn = [&zuna, item] {
                    int32_t id = vz::MenuItemIdByName(zuna.Menu(), item);
                    if (id >= 0) zuna.MenuCommand(id);
                };
            } else if (op == "minimize") {
                fn = [&sim] { sim.Application().Minimize(); };
            } else if (op == "restore") {
                fn = [&sim] { sim.Application().Restore(); };
            } else if (op == "close") {
                fn = [&d, &zuna] { d.CloseRequest(zuna.Stage().Window().Id()); };
            } else {
                throw std::invalid_argument("unknown op '" + op + "'");
            }
            sim.Clock().Schedule(t, std::move(fn));
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": " + e.what());
        }
    }
}

// Loads the package as the player would; `warnings` tells how that went.
std::unique_ptr<vz::TZPF> LoadPackage(const std::string& path, std::vector<std::string>& warnings) {
    auto zpf = std::make_unique<vz::TZPF>();
    vz::Bytes bytes = vz::ReadWholeFile(path);
    zpf->LoadFromBuffer(bytes.data(), bytes.size());
    warnings = LoadWarnings(*zpf);
    if (zpf->Outcome == vz::LoadOutcome::NotDecodable || zpf->Outcome == vz::LoadOutcome::WrongMagic) {
        // Not a package file: perhaps a self-contained character program.
        zpf->Clear();
        zpf->LoadFromExeData(bytes);
        // No program either: what was wrong with it as a package file counts.
        if (zpf->Container == vz::ContainerKind::Exe) warnings = LoadWarnings(*zpf);
    } else {
        zpf->SourceFile = path;  // a plain package saves its variables by its file name
    }
    return zpf;
}

int RunPackage(const std::vector<std::string>& args) {
    RunOptions o;
    try {
        o = ParseOptions(args);
    } catch (const std::exception& e) {
        std::cerr << "zpf run: " << e.what() << "\n";
        return kExitUsage;
    }
    try {
        vz::sim::SimPlatform sim({.root = o.root,
                                  .executable = o.package,
                                  .seed = o.seed,
                                  .settingsFile = o.settings});
        if (o.screenW > 0) sim.Desktop().SetScreen(o.screenW, o.screenH);
        if (!o.windows.empty()) sim.Desktop().LoadWindowsFile(o.windows);
        if (o.workareaBottom >= 0) sim.Desktop().SetWorkAreaBottom(o.workareaBottom);
        if (!o.http.empty()) sim.Http().LoadRoutesFile(o.http);
#ifdef VZ_HAVE_CURL
        vz::qt::DirectCurlHttp net;
        if (o.net) sim.Get().http = &net;
#endif
        if (!o.now.empty()) {
            vz::LocalDateTime start;
            if (!vz::sim::ParseLocalDateTime(o.now, start))
                throw std::runtime_error("--now wants YYYY-MM-DDTHH:MM[:SS], not '" + o.now + "'");
            sim.Clock().SetStartTime(start);
        }
        sim.Trace().SetOutput(&std::cout);
        sim.Clock().SetHorizon(o.until);
        if (!o.audioOut.empty() && !sim.Audio().StartRecording(o.audioOut))
            throw std::runtime_error("--audio-out: cannot write " + o.audioOut);
        vz::TSystemState state;
        state.platform = &sim.Get();

        std::vector<std::string> warnings;
        auto zpf = LoadPackage(o.package, warnings);
        // As the player does for its first character: saved variables live
        // under this title.
        sim.Get().application->SetTitle(zpf->Title);
        for (const std::string& w : warnings)
            std::cerr << "zpf run: warning: " << o.package << ": " << w << "\n";
        // The program's extra files, in the simulated temporary folder while it runs.
        vz::WrittenExtraFiles extraFiles = vz::WriteExtraFiles(*zpf, sim.Get().folders->TempFolder());
        vz::LaunchSwitches switches = vz::ParseLaunchSwitches(o.playerArgs);
        if (switches.packageDir) zpf->PackageDir = *switches.packageDir;
        if (switches.companionTitle) zpf->Title = *switches.companionTitle;
        for (const vz::PresetVariable& p : switches.presets)
            if (vz::TZunaVariable* v = zpf->VariableAt(p.index); v && !v->IsSystem())
                v->Assign(vz::ZunaValue(p.value));

        BoundedLoop loop(sim.Clock(), o.until);
        vz::Platform platform = sim.Get();
        platform.loop = &loop;
        vz::TfmZuna zuna(platform, std::move(zpf), state);
        TraceEvents events(sim.Trace());
        loop.Attach(&zuna, &events);
        zuna.SetEvents(&events);
        vz::sim::TraceSpeech(vz::AttachPartners(zuna), sim.Trace());
        zuna.Runner().LimitActions(o.maxActions);
        zuna.Launch().ExecutablePath = o.package;
        zuna.Launch().PreviewMode = true;
        if (!o.input.empty()) ScheduleInput(o.input, sim, zuna);

        zuna.StartCharacter();
        auto& clock = sim.Clock();
        while (!clock.QuitRequested() && !zuna.Runner().Halted()) {
            int64_t next = clock.NextDeadline();
            if (next < 0 || next > o.until) break;
            clock.RunOne();
        }
        if (events.Ended()) {
            events.Exit("until");
        } else if (zuna.Runner().Halted()) {
            events.Exit("max_actions");
            std::cout.flush();
            std::cerr << "zpf run: stopped after " << o.maxActions
                      << " actions; --max-actions N sets another limit (0: none)\n";
        } else if (!clock.QuitRequested()) {
            clock.AdvanceTo(o.until), events.Exit("until");
        }
        sim.Audio().StopRecording();
        return kExitOk;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "zpf run: " << e.what() << "\n";
        return kExitFailure;
    }
}

const Register kRun({"run",
                     "run PKG [--until MS] [--input FILE] [--seed N] [--screen WxH] "
                     "[--workarea-bottom N] [--now TIME] [--settings FILE] [--root DIR] "
                     "[--windows FILE] [--http FILE | --net] [--max-actions N] "
                     "[--audio-out FILE.wav] [-- ARGS...]   "
                     "play a package headless and print its trace (and write what it sounded)",
                     RunPackage});

}  // namespace

}  // namespace zpf
