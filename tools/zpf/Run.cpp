// zpf run: plays a package on the simulated desktop with the virtual clock
// and prints what the character does as a trace, one JSON object per line.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "Command.h"
#include "PackageInput.h"
#include "Snapshots.h"
#include "app/CharacterMenu.h"
#include "app/CharacterPartners.h"
#include "app/LaunchOptions.h"
#include "package/ExtraFiles.h"
#include "data/WireStream.h"
#include "data/uTemporaryFile.h"
#include "expr/SystemState.h"
#include "platform/sim/MediaTrace.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSettingsStore.h"
#include "platform/sim/CanvasTrace.h"
#include "platform/sim/SpeechTrace.h"
#include "package/ZunaScript.h"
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
    // Holds the trace writer by reference, so the writer must outlive these events; RunPackage
    // builds both from the same simulated platform, which lives for the whole run.
    explicit TraceEvents(vz::sim::TraceWriter& trace) : trace_(trace) {}
    // Slots and triggers name their script beside its id, so a trace reads
    // without the package's dump at hand.
    void SetScriptNames(std::map<int32_t, std::string> names) { scriptNames_ = std::move(names); }
    // A bare "start" line with only the time and event name.
    void OnStart() override { trace_.Emit("start"); }
    // Gives both the animation's index and its name, so a reader can match the line to the package
    // without looking the index up.
    void OnAnimation(int32_t index, const std::string& name) override {
        trace_.Emit("animation", {{"index", index}, {"name", name}});
    }
    // Anim and frame are indexes into the package's animations and that animation's frames;
    // variant is the picture variant shown.
    void OnFrame(int32_t anim, int32_t frame, int32_t variant) override {
        trace_.Emit("frame", {{"anim", anim}, {"frame", frame}, {"variant", variant}});
    }
    // WithName adds the script's name beside its id when the id is known.
    void OnSlot(int32_t slot, int32_t script) override {
        trace_.Emit("slot", WithName({{"n", slot}, {"script", script}}, script));
    }
    void OnTrigger(int32_t trigger, int32_t script) override {
        trace_.Emit("trigger", WithName({{"n", trigger}, {"script", script}}, script));
    }
    // Values up to 256 bytes are written whole; a 1000-byte value is written as its first 256
    // bytes plus "length":1000, so a reader can tell that it was cut.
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
    // MenuToJson turns the menu model into the JSON written under "items".
    void OnMenu(const vz::MenuModel& menu) override {
        trace_.Emit("menu", {{"items", vz::sim::MenuToJson(menu)}});
    }
    void OnShow() override { trace_.Emit("show"); }
    void OnHide() override { trace_.Emit("hide"); }
    // Errors that come after EndReached are dropped, because halting the runner at the end of the
    // run may surface as a script error that the script itself did not cause.
    void OnScriptError(const std::string& text) override {
        if (ended_) return;  // the script was stopped because the run ended
        trace_.Emit("script_error", {{"text", text}});
    }
    // The run reached its end inside a script (a Wait past --until).
    void EndReached() { ended_ = true; }
    // RunPackage checks this first to choose "until" as the exit reason, before checking whether
    // the runner halted, because the end of the run also halts the runner.
    bool Ended() const { return ended_; }
    // The character closing itself is reported with the reason "close".
    void OnExit() override { Exit("close"); }
    // Only the first call writes a line, so the trace holds at most one "exit" even if the
    // character's teardown calls OnExit after RunPackage has already given its own reason.
    void Exit(const std::string& reason) {
        if (exited_) return;
        exited_ = true;
        trace_.Emit("exit", {{"reason", reason}});
    }

private:
    // Takes the fields by value and returns the copy with "name" added; an id that is not in the
    // map leaves the fields unchanged.
    TraceFields WithName(TraceFields fields, int32_t script) const {
        auto it = scriptNames_.find(script);
        if (it != scriptNames_.end()) fields["name"] = vz::sim::TraceWriter::Text(it->second);
        return fields;
    }

    // The trace writer that every event line goes to.
    vz::sim::TraceWriter& trace_;
    // Script id to script name, filled once by SetScriptNames before the character starts.
    std::map<int32_t, std::string> scriptNames_;
    // Set by the first Exit call.
    bool exited_ = false;
    // Set by EndReached when a Wait carried the run to its end.
    bool ended_ = false;
};

// The character's event loop: the simulated clock, except that a Wait which
// would carry the clock past the end of the run ends the run there. A script
// looping with Wait would otherwise never return to the run's own loop.
class BoundedLoop : public vz::IEventLoop {
public:
    // The value until is a time in milliseconds on the virtual clock, the same value as --until.
    BoundedLoop(vz::sim::SimScheduler& clock, int64_t until) : clock_(clock), until_(until) {}
    // Until this is called, zuna_ is null and Sleep only sleeps, so it must be called once the
    // character exists; the character itself cannot be built without this loop, which is why the
    // two are attached afterwards.
    void Attach(vz::TfmZuna* zuna, TraceEvents* events) {
        zuna_ = zuna;
        events_ = events;
    }
    // Each member from here to Sleep passes the call straight to the simulated scheduler.
    int Run() override { return clock_.Run(); }
    void Quit(int code) override { clock_.Quit(code); }
    bool QuitRequested() const override { return clock_.QuitRequested(); }
    bool RunUntil(const std::function<bool()>& done) override { return clock_.RunUntil(done); }
    void Post(std::function<void()> fn) override { clock_.Post(std::move(fn)); }
    uint64_t Turns() const override { return clock_.Turns(); }
    int32_t NestedLoops() const override { return clock_.NestedLoops(); }
    // For example, at now=9500 with until=10000, Sleep(400) just sleeps, but Sleep(1000) would
    // reach 10500, so the clock goes only to 10000, the end is marked, the runner is halted and
    // the throw unwinds the sleeping script.
    void Sleep(uint32_t ms) override {
        int64_t now = clock_.NowMs();
        if (now + int64_t(ms) <= until_ || !zuna_) {
            clock_.Sleep(ms);
            return;
        }
        // The max with 0 keeps the sleep from going negative when the clock already stands past
        // until.
        clock_.Sleep(uint32_t(std::max<int64_t>(until_ - now, 0)));
        if (events_) events_->EndReached();
        zuna_->Runner().Halt();
        // EActionLimit is the same exception the action limit uses, so the runner unwinds the
        // script the same way in both cases.
        throw vz::EActionLimit("the run reached its end");
    }

private:
    vz::sim::SimScheduler& clock_;
    int64_t until_;
    vz::TfmZuna* zuna_ = nullptr;
    TraceEvents* events_ = nullptr;
};

// Defaults: a run lasts 10000 virtual milliseconds; a screen size of 0 and a work-area bottom of
// -1 leave the simulated desktop as it is.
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
    std::string snapshots;  // folder for the windows' pictures at the end
    std::string http;  // canned HTTP answers (JSON lines)
    bool net = false;  // real transfers instead
    std::vector<std::string> playerArgs;
    std::set<std::string> events;  // --events: only these (empty: all)
    std::string script;            // --script: run this one once started
};

// For example, "slot,,trigger" gives {slot, trigger}, since empty names are skipped, and ",,"
// throws because no name is left.
std::set<std::string> EventList(const std::string& text) {
    std::set<std::string> out;
    std::stringstream in(text);
    std::string name;
    while (std::getline(in, name, ','))
        if (!name.empty()) out.insert(name);
    if (out.empty()) throw std::invalid_argument("--events wants names separated by commas");
    return out;
}

// The event name of a trace line: {"t":N,"ev":"NAME",...}.
std::string EventOf(const std::string& line) {
    // The value runs from just after the key to the next quote. A line without the key gives an
    // empty name, which no --events set holds because EventList skips empty names, so such lines
    // are dropped when filtering.
    static const std::string kKey = "\"ev\":\"";
    size_t at = line.find(kKey);
    if (at == std::string::npos) return {};
    at += kKey.size();
    size_t end = line.find('"', at);
    return end == std::string::npos ? std::string() : line.substr(at, end - at);
}

// Each char goes through unsigned char before toupper, because a negative char value is not a
// valid argument to it.
std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The value must be used whole: "12ms" fails because used stops at 2, "-5" fails as negative, and
// any stoll failure, out-of-range included, is rethrown with the option named.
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

// Options may come in any order; anything after "--" goes to the player unread, and the first
// argument without a dash is the package.
RunOptions ParseOptions(const std::vector<std::string>& args) {
    RunOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            o.playerArgs.assign(args.begin() + long(i) + 1, args.end());
            break;
        }
        // Moves i past the option's value, so the loop's own ++i moves on to the next option; an
        // option given last with no value throws.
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
        } else if (a == "--events") {
            o.events = EventList(value());
        } else if (a == "--script") {
            o.script = value();
            if (o.script.empty()) throw std::invalid_argument("--script wants a script name");
        } else if (a == "--snapshots") {
            o.snapshots = value();
        } else if (!a.empty() && a[0] == '-') {
            throw std::invalid_argument("unknown option " + a);
        } else if (o.package.empty()) {
            o.package = a;
        } else {
            throw std::invalid_argument("more than one package given");
        }
    }
    if (o.package.empty()) throw std::invalid_argument("no package given");
    // Canned answers and real transfers both supply the HTTP client, so only one of them may be
    // given.
    if (o.net && !o.http.empty()) throw std::invalid_argument("--http and --net exclude each other");
#ifndef VZ_HAVE_CURL
    if (o.net) throw std::invalid_argument("--net: this workbench was built without libcurl");
#endif
    return o;
}

// A missing "button" counts as left; only "left" and "right" are accepted.
vz::MouseButton ButtonNamed(const nlohmann::json& j) {
    std::string b = j.value("button", "left");
    if (b == "left") return vz::MouseButton::Left;
    if (b == "right") return vz::MouseButton::Right;
    throw std::invalid_argument("unknown button '" + b + "'");
}

// The field must be a JSON integer; 1.5 or "10" is refused with the field named.
int32_t IntField(const nlohmann::json& j, const char* name) {
    if (!j.contains(name) || !j[name].is_number_integer())
        throw std::invalid_argument(std::string("wants an integer \"") + name + "\"");
    return j[name].get<int32_t>();
}

std::string TextField(const nlohmann::json& j, const char* name) {
    if (!j.contains(name) || !j[name].is_string())
        throw std::invalid_argument(std::string("wants a text \"") + name + "\"");
    return j[name].get<std::string>();
}

// The user acting on a custom form: found by its name when the entry runs
// (forms come and go); a missing form or control, or one that is hidden or
// disabled, takes no input.
std::function<void()> FormInput(const std::string& op, const nlohmann::json& j, vz::sim::SimPlatform& sim) {
    // The form's name is read when the input is read, so a malformed entry fails with its line
    // number; finding the form is left until the entry runs.
    std::string form = TextField(j, "form");
    // The lambdas hold this reference, so the simulated platform must outlive the scheduled
    // entries.
    auto& forms = sim.Forms();
    // A form that is missing or not visible when the entry runs is left alone.
    if (op == "form_close")
        return [&forms, form] {
            if (vz::sim::SimFormWindow* w = forms.Find(form); w && w->IsVisible()) w->UserClose();
        };
    std::string name = TextField(j, "name");
    // Wraps an action in a lambda that finds the form and the control by name when it runs; if
    // either is missing, nothing happens.
    auto onControl = [&forms, form, name](std::function<void(vz::sim::SimFormControl&)> act) {
        return [&forms, form, name, act] {
            if (vz::sim::SimFormWindow* w = forms.Find(form))
                if (vz::sim::SimFormControl* c = w->FindControl(name)) act(*c);
        };
    };
    if (op == "form_type") {
        std::string text = TextField(j, "text");
        return onControl([text](vz::sim::SimFormControl& c) { c.UserType(text); });
    }
    if (op == "form_choose") {
        int32_t index = IntField(j, "index");
        return onControl([index](vz::sim::SimFormControl& c) { c.UserChoose(index); });
    }
    // Only form_click reaches this point, because the caller passes just the four form ops.
    return onControl([](vz::sim::SimFormControl& c) { c.UserClick(); });
}

// Reads the timed input and schedules each entry on the virtual clock.
// Input that reaches nothing is almost always a mistake in the input file (a
// misspelt menu item, a click where the character is not); say so on
// standard error when it happens, with the line it came from.
void WarnInput(const std::string& where, int64_t t, const std::string& what) {
    // Standard output is flushed first, so that when both streams go to one terminal the warning
    // appears after the trace lines already printed.
    std::cout.flush();
    std::cerr << "zpf run: warning: " << where << " (t=" << t << "): " << what << "\n";
}

// Every line is read and scheduled before the character starts; one bad line fails the whole run
// with its path and line number, and blank lines are skipped.
void ScheduleInput(const std::string& path, vz::sim::SimPlatform& sim, vz::TfmZuna& zuna) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read input file " + path);
    // The question about a script that holds the program is asked while the
    // script runs, so no scheduled entry could answer it: it takes the answer
    // of the last "not_responding" entry due by then (Wait before any).
    auto answers = std::make_shared<std::vector<std::pair<int64_t, vz::ScriptAnswer>>>();
    // The list is kept in time order, so the last entry due by now wins: with "wait" at 0 and
    // "stop" at 2000, a question at 1500 gets Wait and one at 2500 gets Stop.
    sim.Dialogs().AnswerScript = [answers, &sim] {
        vz::ScriptAnswer answer = vz::ScriptAnswer::Wait;
        for (const auto& [at, given] : *answers)
            if (at <= sim.Clock().NowMs()) answer = given;
        return answer;
    };
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        try {
            nlohmann::json j = nlohmann::json::parse(line);
            if (!j.is_object()) throw std::invalid_argument("not an object");
            // An entry without "t" is due at time 0.
            int64_t t = j.contains("t") ? int64_t(IntField(j, "t")) : 0;
            if (t < 0) throw std::invalid_argument("negative time");
            std::string op = j.value("op", "");
            std::function<void()> fn;
            auto& d = sim.Desktop();
            if (op == "press" || op == "release" || op == "click" || op == "double_click") {
                vz::Point p{IntField(j, "x"), IntField(j, "y")};
                vz::MouseButton b = ButtonNamed(j);
                // The warning's location is built while reading, since the line number has changed
                // by the time the entry runs.
                const std::string where = path + ":" + std::to_string(lineNo);
                fn = [&d, p, b, op, where, t] {
                    // A release is never warned about, since a button may be let go away from
                    // every window.
                    if (op != "release" && !d.HitTest(p))
                        WarnInput(where, t,
                                  op + " at " + std::to_string(p.x) + "," + std::to_string(p.y) +
                                      " hits none of the player's windows");
                    // The cursor is moved first, so the desktop sees the pointer at p before the
                    // button acts.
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
                // The item is looked up by name when the entry runs, because the menu may change
                // while the character runs.
                std::string item = j.value("item", "");
                const std::string where = path + ":" + std::to_string(lineNo);
                fn = [&zuna, item, where, t] {
                    int32_t id = vz::MenuItemIdByName(zuna.Menu(), item);
                    if (id >= 0)
                        zuna.MenuCommand(id);
                    else
                        WarnInput(where, t, "the menu has no item \"" + item + "\"");
                };
            } else if (op == "minimize") {
                fn = [&sim] { sim.Application().Minimize(); };
            } else if (op == "restore") {
                fn = [&sim] { sim.Application().Restore(); };
            } else if (op == "close") {
                // Asks the desktop to close the character's main window by its id, as a user
                // would.
                fn = [&d, &zuna] { d.CloseRequest(zuna.Stage().Window().Id()); };
            } else if (op == "form_type" || op == "form_choose" || op == "form_click" || op == "form_close") {
                fn = FormInput(op, j, sim);
            } else if (op == "not_responding") {
                // These answers are never scheduled; they are stored for AnswerScript, and the
                // continue skips the scheduling below.
                std::string answer = j.value("answer", "");
                if (answer != "stop" && answer != "wait")
                    throw std::invalid_argument("not_responding wants \"answer\": \"stop\" or \"wait\"");
                // Entries are read in file order; equal times keep it.
                auto at = std::upper_bound(answers->begin(), answers->end(), t,
                                           [](int64_t v, const auto& e) { return v < e.first; });
                answers->insert(at, {t, answer == "stop" ? vz::ScriptAnswer::Stop : vz::ScriptAnswer::Wait});
                continue;
            } else {
                throw std::invalid_argument("unknown op '" + op + "'");
            }
            sim.Clock().Schedule(t, std::move(fn));
        } catch (const std::exception& e) {
            // Each failure, whether bad JSON, a missing field or an unknown op, is reported with
            // its path and line.
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": " + e.what());
        }
    }
}

// Loads the package as the player would; `warnings` tells how that went.
std::unique_ptr<vz::TZPF> LoadPackage(const std::string& path, std::vector<std::string>& warnings) {
    auto zpf = std::make_unique<vz::TZPF>();
    // The whole file is read once; the same bytes serve both the package attempt and the program
    // attempt.
    vz::Bytes bytes = vz::ReadWholeFile(path);
    zpf->LoadFromBuffer(bytes.data(), bytes.size());
    warnings = LoadWarnings(*zpf);
    // Only these two outcomes lead to the program attempt; any other outcome keeps the package and
    // its warnings.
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

// Option errors return the usage exit code; any failure after that returns the failure exit code.
int RunPackage(const std::vector<std::string>& args) {
    RunOptions o;
    try {
        o = ParseOptions(args);
    } catch (const std::exception& e) {
        std::cerr << "zpf run: " << e.what() << "\n";
        return kExitUsage;
    }
    try {
        // The package path serves as the simulated executable, and the seed and settings file go
        // to the simulated platform.
        vz::sim::SimPlatform sim({.root = o.root,
                                  .executable = o.package,
                                  .seed = o.seed,
                                  .settingsFile = o.settings});
        // Desktop, window and HTTP setup all happen before the character exists, so it starts on
        // the configured desktop.
        if (o.screenW > 0) sim.Desktop().SetScreen(o.screenW, o.screenH);
        if (!o.windows.empty()) sim.Desktop().LoadWindowsFile(o.windows);
        if (o.workareaBottom >= 0) sim.Desktop().SetWorkAreaBottom(o.workareaBottom);
        if (!o.http.empty()) sim.Http().LoadRoutesFile(o.http);
#ifdef VZ_HAVE_CURL
        // Declared at this scope because the simulated platform keeps a pointer to it for the rest
        // of the run.
        vz::qt::DirectCurlHttp net;
        if (o.net) sim.Get().http = &net;
#endif
        if (!o.now.empty()) {
            vz::LocalDateTime start;
            if (!vz::sim::ParseLocalDateTime(o.now, start))
                throw std::runtime_error("--now wants YYYY-MM-DDTHH:MM[:SS], not '" + o.now + "'");
            sim.Clock().SetStartTime(start);
        }
        // Without --events every line goes to standard output; with it, each line passes through
        // onLine and is kept only if its event name is in the set.
        if (o.events.empty()) {
            sim.Trace().SetOutput(&std::cout);
        } else {
            sim.Trace().onLine = [&o](const std::string& line) {
                if (o.events.count(EventOf(line))) std::cout << line << '\n';
            };
        }
        // The horizon is the same --until value the loop below stops at.
        sim.Clock().SetHorizon(o.until);
        if (!o.audioOut.empty() && !sim.Audio().StartRecording(o.audioOut))
            throw std::runtime_error("--audio-out: cannot write " + o.audioOut);
        vz::SystemState state;
        state.platform = &sim.Get();
        // As the player's: what the character leaves in the temporary folder goes at the end.
        vz::TTemporaryFile temporaryFiles(sim.Get(), [random = sim.Get().random](int n) {
            return random ? int(random->Below(n)) : 0;
        });
        state.TemporaryFiles = &temporaryFiles;

        std::vector<std::string> warnings;
        auto zpf = LoadPackage(o.package, warnings);
        // As the player does for its first character: saved variables live
        // under this title.
        sim.Get().application->SetTitle(zpf->Title);
        // Load warnings go to standard error, so the trace on standard output stays one JSON
        // object per line.
        for (const std::string& w : warnings)
            std::cerr << "zpf run: warning: " << o.package << ": " << w << "\n";
        // The program's extra files, in the simulated temporary folder while it runs.
        vz::WrittenExtraFiles extraFiles = vz::WriteExtraFiles(*zpf, sim.Get().folders->TempFolder());
        // The player's own arguments can move the package folder, rename the title and preset
        // variables by index.
        vz::LaunchSwitches switches = vz::ParseLaunchSwitches(o.playerArgs);
        if (switches.packageDir) zpf->PackageDir = *switches.packageDir;
        if (switches.companionTitle) zpf->Title = *switches.companionTitle;
        // A preset whose index has no variable, or names a system variable, is ignored.
        for (const vz::PresetVariable& p : switches.presets)
            if (vz::TZunaVariable* v = zpf->VariableAt(p.index); v && !v->IsSystem())
                v->Assign(vz::ZunaValue(p.value));

        // Builds the id-to-name map for the trace and finds the --script target, matched without
        // regard to case; the first match wins.
        std::map<int32_t, std::string> scriptNames;
        int32_t startScript = -1;
        for (const auto& script : zpf->Scripts) {
            scriptNames[script->Id] = script->Name;
            if (!o.script.empty() && startScript < 0 && Upper(script->Name) == Upper(o.script))
                startScript = script->Id;
        }
        if (!o.script.empty() && startScript < 0)
            throw std::runtime_error("--script: the package has no script named \"" + o.script +
                                     "\"");
        // Only the character's platform copy gets this loop; the run's own loop below drives the
        // clock directly.
        BoundedLoop loop(sim.Clock(), o.until);
        vz::Platform platform = sim.Get();
        platform.loop = &loop;
        // The package is moved into the character, so zpf is empty from here on.
        vz::TfmZuna zuna(platform, std::move(zpf), state);
        TraceEvents events(sim.Trace());
        loop.Attach(&zuna, &events);
        zuna.SetEvents(&events);
        // The names must be set before StartCharacter, since slots and triggers may fire as soon
        // as it starts.
        events.SetScriptNames(std::move(scriptNames));
        // Speech, canvas drawing and music each write their own events to the same trace.
        vz::sim::TraceSpeech(vz::AttachPartners(zuna), sim.Trace());
        vz::sim::TraceCanvases(zuna.Drawing(), sim.Trace());
        vz::sim::TraceMusic(zuna.Music(), sim.Trace());
        // A limit of 0 means no limit, as the help text says.
        zuna.Runner().LimitActions(o.maxActions);
        zuna.Launch().ExecutablePath = o.package;
        zuna.Launch().PreviewMode = true;
        // "-SCRPREVIEW" among the player's arguments: any input ends the run.
        zuna.Launch().ScreenSaverMode = vz::IsScreenSaverRun(o.package, o.playerArgs);
        // Scheduled before the start, so entries at t=0 are already waiting on the clock.
        if (!o.input.empty()) ScheduleInput(o.input, sim, zuna);

        zuna.StartCharacter();
        auto& clock = sim.Clock();
        // Posted instead of called, so the script runs after whatever StartCharacter queued.
        if (startScript >= 0)
            clock.Post([&zuna, startScript] {
                zuna.Runner().RunEvent(
                    [&] { zuna.Runner().FireScript(startScript, vz::ScriptSender{}, "", ""); });
            });
        // Runs one clock task at a time; the loop stops on quit, on a halted runner, when no task
        // is left, or when the next task is due after until (with until=10000, a task due at 10001
        // ends it).
        while (!clock.QuitRequested() && !zuna.Runner().Halted()) {
            int64_t next = clock.NextDeadline();
            if (next < 0 || next > o.until) break;
            clock.RunOne();
        }
        // The order matters: a Wait past the end also halts the runner, so Ended is checked before
        // Halted or it would be reported as max_actions.
        if (events.Ended()) {
            events.Exit("until");
        } else if (zuna.Runner().Halted()) {
            events.Exit("max_actions");
            std::cout.flush();
            std::cerr << "zpf run: stopped after " << o.maxActions
                      << " actions; --max-actions N sets another limit (0: none)\n";
        } else if (!clock.QuitRequested()) {
            // When the clock simply ran out of tasks, it is moved on to the end before "until" is
            // written; a quit writes no exit line here.
            clock.AdvanceTo(o.until), events.Exit("until");
        }
        // The trace ends with the exit: the character's teardown stopping
        // its music is not part of the run.
        zuna.Music().OnMusic = nullptr;
        // The music callbacks are cleared so teardown adds nothing to the trace.
        zuna.Music().OnChannel = nullptr;
        zuna.Music().OnError = nullptr;
        // Recording stops before the snapshots are written and before the character is torn down
        // at the end of this scope.
        sim.Audio().StopRecording();
        if (!o.snapshots.empty()) WriteSnapshots(sim, o.snapshots);
        return kExitOk;
    } catch (const std::exception& e) {
        // Standard output is flushed so trace lines already written come before the error message.
        std::cout.flush();
        std::cerr << "zpf run: " << e.what() << "\n";
        return kExitFailure;
    }
}

// Registers the command under "run" with its usage line, its handler and the extra help text that
// follows.
const Register kRun({"run",
                     "run PKG [--until MS] [--input FILE] [--seed N] [--screen WxH] "
                     "[--workarea-bottom N] [--now TIME] [--settings FILE] [--root DIR] "
                     "[--windows FILE] [--http FILE | --net] [--max-actions N] "
                     "[--audio-out FILE.wav] [--events LIST] [--script NAME] [--snapshots DIR] "
                     "[-- ARGS...]   "
                     "play a package headless and print its trace (and write what it sounded)",
                     RunPackage,
                     "  --events LIST   keep only these events (names separated by commas,\n"
                     "                  e.g. animation,slot,trigger,balloon,message)\n"
                     "  --script NAME   run that script once the character has started\n"
                     "Slot and trigger events give the script's name beside its id. Input\n"
                     "that reaches nothing (an unknown menu item, a click beside every window)\n"
                     "is reported on standard error. docs/trace.md lists every event."});

}  // namespace

}  // namespace zpf
