// The system and network actions through the character's runner on the
// simulated desktop: fetches and downloads with their scripts, LAST_ERROR
// and the proxy variables, the shell, synthetic input, run on startup,
// companions and the menu, sound and sender properties.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "app/CharacterMenu.h"
#include "expr/SystemState.h"
#include "package/SystemVariables.h"
#include "script/ActionsProperties.h"
#include "script/CharacterMenuState.h"

namespace vz {
namespace {

namespace fs = std::filesystem;
using test::Act;
using test::Params;

// The tag that marks a parameter text as a template. Append relies on it so that "<%LOG%>" is
// filled in with the log's current value before the new text is added.
constexpr int32_t kTemplate = 15;
constexpr int32_t kLog = 1;  // text LOG: what the scripts wrote
constexpr int32_t kN = 2;    // integer N

// Wraps Act with the numeric code of an ActionCode and the finished parameter list. The default,
// empty Params gives an action with no parameters, as RunOnStartup and DoNotRunOnStartup use.
TZPFExeAction Action(ActionCode code, const Params& params = Params()) {
    return Act(CodeOf(code), params.Done());
}
// LOG := LOG + text (text is a template).
TZPFExeAction Append(const std::string& text) {
    // Each append reads the current LOG through the template, so appends add up in the order the
    // scripts run. That is how the tests read a run order such as "BDDDE" from one variable.
    return Action(ActionCode::SetTextVariable,
                  Params().VarRef(kLog).Text("<%LOG%>" + text, kTemplate));
}
// Parameter order is address, success script id, failure script id, file name. The two ids are the
// values AddScript returned.
TZPFExeAction Download(const std::string& address, int32_t ok, int32_t failed,
                       const std::string& name) {
    return Action(ActionCode::DownloadFile, Params().Text(address).Int(ok).Int(failed).Text(name));
}

std::string ReadFile(const std::string& path) {
    // Opened in binary so the bytes compare exactly. A missing file leaves the stream failed, the
    // iterator range is empty and the result is "".
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every test gets a package with an Idle animation, a text LOG (id 1) and an integer N (id 2). All
// of them exist before Start.
struct NetworkActions : ::testing::Test {
    test::CharacterRig rig;

    NetworkActions() {
        test::AddAnimation(rig.Package(), "Idle", 0, 1, 0);
        test::AddVariable(rig.Package(), kLog, "LOG", std::string());
        test::AddVariable(rig.Package(), kN, "N", int32_t(0));
    }
    // Ids are taken from NextScriptId and increase by one per script, so the returned id is the
    // one FireScript and the download actions refer to. The tests pass the default trigger of -1
    // for scripts they fire by hand.
    int32_t AddScript(std::vector<TZPFExeAction> actions, int32_t trigger = -1,
                      const std::string& name = {}) {
        auto script = std::make_unique<TZunaScript>();
        script->Id = rig.Package().NextScriptId++;
        script->Trigger = trigger;
        script->Name = name;
        script->Actions = std::move(actions);
        rig.Package().Scripts.push_back(std::move(script));
        return rig.Package().Scripts.back()->Id;
    }
    TfmZuna& Start(const std::function<void(TfmZuna&)>& configure = {}) {
        return rig.Start(configure);
    }
    // The script is fired inside RunEvent, as an event would be. The assertions right after each
    // Run expect the script's effects, including those of its downloads, to be in place when this
    // returns.
    void Run(int32_t id, ScriptSender sender = {}) {
        TfmZuna& z = rig.Zuna();
        z.Runner().RunEvent([&] { z.Runner().FireScript(id, sender, "", ""); });
    }
    std::string Var(const std::string& name) {
        TZunaVariable* v = rig.Zuna().Package().VariableByName(name);
        return v ? v->AsText() : "<none>";
    }
    // Every load appends the system variables, in type order.
    static int32_t SystemVariableId(const std::string& name) {
        // Walks SystemVariableName from type 1 until it yields nothing. It maps a match to
        // kFirstSystemVariableId + type - 1, so the name of type 3 gets kFirstSystemVariableId +
        // 2. An unknown name gives -1.
        for (int32_t type = 1; SystemVariableName(type); ++type)
            if (name == SystemVariableName(type)) return kFirstSystemVariableId + type - 1;
        return -1;
    }
    std::string Documents() { return rig.Sim().Folders().DocumentsFolder(); }
    // Keeps the trace lines whose "ev" field equals ev exactly, in trace order. It cuts each line
    // at "ev", which drops whatever comes before it, so tests compare only the event's content.
    std::vector<std::string> Trace(const std::string& ev) {
        std::vector<std::string> out;
        for (const std::string& line : rig.Sim().Trace().Lines())
            if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos)
                out.push_back(line.substr(line.find("\"ev\"")));
        return out;
    }
    // The reason is "OK" for 200 and "Not Found" for any other status. The chunks are given to the
    // simulated server one by one, together with delayMs.
    sim::SimHttpRoute Answer(std::vector<std::string> chunks, int32_t status = 200,
                             uint32_t delayMs = 10) {
        sim::SimHttpRoute r;
        r.status = status;
        r.reason = status == 200 ? "OK" : "Not Found";
        r.chunks = std::move(chunks);
        r.delayMs = delayMs;
        return r;
    }
};

// The proxy script only assigns the system variables PROXY and PROXY_PORT. The request's recorded
// proxy fields show that the fetch read them.
TEST_F(NetworkActions, FetchRunsTheProgressScriptsOncePerChunkThroughTheScriptsProxy) {
    int32_t begin = AddScript({Append("B")});
    int32_t data = AddScript({Append("D")});
    int32_t end = AddScript({Append("E")});
    int32_t failed = AddScript({Append("F")});
    // Scripts choose the proxy by assigning the system variables.
    int32_t proxy =
        AddScript({Action(ActionCode::SetTextVariable,
                          Params().VarRef(SystemVariableId("PROXY")).Text("127.0.0.1")),
                   Action(ActionCode::SetTextVariable,
                          Params().VarRef(SystemVariableId("PROXY_PORT")).Text("3128"))});
    // Three chunks make the data script run three times, between one run of the begin script and
    // one run of the end script.
    rig.Sim().Http().AddRoute("http://example.org/feed", Answer({"<a>", "<b/>", "</a>"}));
    TfmZuna& z = Start();
    // The proxy script has to run before the fetch, so the request is built with the assigned
    // proxy.
    Run(proxy);

    std::string body;
    // The script ids are passed in the order begin, data, end, failed.
    HttpGetResult got = z.HttpGet("http://example.org/feed", {begin, data, end, failed}, body);
    EXPECT_TRUE(got.ok());
    EXPECT_EQ(body, "<a><b/></a>");
    EXPECT_EQ(Var("LOG"), "BDDDE");
    ASSERT_EQ(rig.Sim().Http().Requests().size(), 1u);
    EXPECT_EQ(rig.Sim().Http().Requests()[0].proxyHost, "127.0.0.1");
    EXPECT_EQ(rig.Sim().Http().Requests()[0].proxyPort, "3128");
    // An error status runs the failure script and leaves its code behind.
    body.clear();
    // No route is added for this address; the test expects the simulated server to answer it with
    // 404.
    got = z.HttpGet("http://example.org/missing", {begin, data, end, failed}, body);
    EXPECT_EQ(got.status, 404);
    EXPECT_EQ(rig.State().LastError, 404);
    // Only the last character is checked, because LOG still holds "BDDDE" from the first fetch.
    EXPECT_EQ(Var("LOG").back(), 'F');
}

TEST_F(NetworkActions, DownloadWritesTheFileAndRunsTheSuccessOrFailureScript) {
    int32_t ok = AddScript({Append("ok;")});
    int32_t failed = AddScript({Append("failed <%LAST_ERROR%>;")});
    // The directory is made up front because the {temp} cases write into it.
    fs::create_directories(rig.Sim().Folders().TempFolder());
    struct Case {
        const char* what;
        const char* address;
        const char* name;
        const char* log;
        std::string file;  // where the body must be; empty: no file anywhere new
    };
    // The cases in order: a plain name lands in the documents folder; a name with folder parts
    // keeps only its last part; {temp} resolves to the temp folder; a 404 and a refused connection
    // run the failure script with their codes; a name that climbs out of its macro folder fails
    // with LAST_ERROR 0 and writes nothing.
    std::vector<Case> cases = {
        {"plain name: documents folder", "http://h/a", "notes.txt", "ok;",
         Documents() + "/notes.txt"},
        {"folder part dropped", "http://h/a", "..\\..\\evil.txt", "ok;", Documents() + "/evil.txt"},
        {"macro path", "http://h/a", "{temp}\\got.txt", "ok;",
         rig.Sim().Folders().TempFolder() + "/got.txt"},
        {"error status", "http://h/missing", "lost.txt", "failed 404;", ""},
        {"no answer", "http://down/x", "lost.txt", "failed 10061;", ""},
        {"name climbs out of its macro folder", "http://h/a", "{temp}\\..\\..\\out.txt",
         "failed 0;", ""},
    };
    rig.Sim().Http().AddRoute("http://h/a", Answer({"body ", "text"}));
    sim::SimHttpRoute down;
    down.error = "connection refused";
    rig.Sim().Http().AddRoute("http://down/*", down);
    std::vector<int32_t> scripts;
    // There is one script per case, all added before Start, so scripts[i] belongs to cases[i].
    for (const Case& c : cases)
        scripts.push_back(AddScript({Download(c.address, ok, failed, c.name)}));
    Start();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        // LastError and LOG are reset for each case, so one case's error code or log cannot show
        // in the next comparison.
        rig.State().LastError = 0;
        rig.Zuna().Package().VariableByName("LOG")->Assign(ZunaValue(std::string()));
        Run(scripts[i]);
        EXPECT_EQ(Var("LOG"), cases[i].log);
        if (!cases[i].file.empty()) {
            EXPECT_EQ(ReadFile(cases[i].file), "body text");
            // The file is removed so that later cases and the final checks only see files written
            // afterwards.
            fs::remove(cases[i].file);
        }
    }
    // Failed downloads must leave no file behind. lost.txt was named by two failing cases, and
    // out.txt would be where the climbing name ends up.
    EXPECT_FALSE(fs::exists(Documents() + "/lost.txt"));
    EXPECT_FALSE(fs::exists(rig.Sim().Folders().Root() + "/out.txt"));
    // Each case leaves exactly one download trace: case 0 reports success and case 3, the 404,
    // reports failure.
    std::vector<std::string> downloads = Trace("download");
    ASSERT_EQ(downloads.size(), cases.size());
    EXPECT_NE(downloads[0].find("\"ok\":true"), std::string::npos) << downloads[0];
    EXPECT_NE(downloads[3].find("\"ok\":false"), std::string::npos) << downloads[3];
}

TEST_F(NetworkActions, AFetchAskedWhileAnotherRunsFailsAsBusy) {
    int32_t ok = AddScript({Append("slow ok;")});
    int32_t failed = AddScript({Append("slow failed;")});
    int32_t busyFailed = AddScript({Append("busy <%LAST_ERROR%>;")});
    // The once-a-second script asks for a second transfer while the slow one
    // is still under way.
    AddScript({Download("http://h/fast", ok, busyFailed, "fast.txt")},
              int32_t(Trigger::EverySecond));
    int32_t slow = AddScript({Download("http://h/slow", ok, failed, "slow.txt")});
    // Two chunks with a delay of 800 keep this transfer running long enough for the once-a-second
    // script to fire during it and meet the busy client.
    rig.Sim().Http().AddRoute("http://h/slow", Answer({"a", "b"}, 200, 800));
    rig.Sim().Http().AddRoute("http://h/fast", Answer({"c"}));
    Start();
    Run(slow);
    // The second's script may meet the busy client more than once.
    std::string log = Var("LOG");
    // rfind with position 0 checks that the log begins with "busy 1;". The first thing logged is
    // therefore the failure of the once-a-second download, with LAST_ERROR 1.
    EXPECT_EQ(log.rfind("busy 1;", 0), 0u) << log;
    // The slow transfer's success script runs only after the last busy failure, so the log ends
    // with both in that order.
    EXPECT_TRUE(log.ends_with("busy 1;slow ok;")) << log;
    EXPECT_EQ(ReadFile(Documents() + "/slow.txt"), "ab");
    EXPECT_FALSE(fs::exists(Documents() + "/fast.txt"));
    // Once the client is free again the same script gets through.
    rig.Advance(1000);
    EXPECT_EQ(ReadFile(Documents() + "/fast.txt"), "c");
}

TEST_F(NetworkActions, AddressesFilesAndCompanionsGoThroughTheShell) {
    // The companion only has to exist as a file; its content does not matter.
    std::string companion = rig.Sim().Folders().Root() + "/friend.zpf";
    std::ofstream(companion) << "x";
    std::string player = rig.Sim().Folders().Root() + "/player";
    std::ofstream(player) << "#!/bin/sh\n";
    // The player is a shell script made executable, so it can stand in as the program that
    // companions are launched with.
    fs::permissions(player, fs::perms::owner_all);
    int32_t open = AddScript({
        Action(ActionCode::OpenAddress, Params().Text("www.example.org")),
        Action(ActionCode::OpenAddress, Params().Text("MailTo:bimble@example.org")),
        Action(ActionCode::OpenAddress, Params().Text("http://example.org/")),
        Action(ActionCode::OpenAddressWithVariable,
               Params().VarRef(kN).Text("http://example.org/s")),
        Action(ActionCode::RunFile, Params().Text(companion).Text("-x")),
        Action(ActionCode::RunFile, Params().Text("no such file.txt")),
    });
    int32_t launch = AddScript({Action(ActionCode::LaunchCompanion, Params().Text(companion))});
    int32_t missing = AddScript({Action(ActionCode::LaunchCompanion, Params().Text("gone.zpf"))});
    int32_t openCompanion =
        AddScript({Action(ActionCode::OpenCompanion, Params().Text(companion))});
    std::vector<std::string> opened;
    // The configure callback runs as part of Start. It sets the executable and records every
    // in-process open in opened.
    Start([&](TfmZuna& z) {
        z.Launch().ExecutablePath = player;
        z.Launch().OpenCharacter = [&](const std::string& path) { opened.push_back(path); };
    });
    rig.Zuna().Package().VariableByName("N")->Assign(ZunaValue(int32_t(7)));
    Run(open);
    std::vector<std::string> requests;
    for (const auto& r : rig.Sim().Shell().Requests())
        requests.push_back(r.target + " [" + r.params + "]");
    // Four requests, in action order: the address without a scheme and the missing file yield
    // none. RunFile passes "-x" through as its parameters.
    EXPECT_EQ(requests,
              (std::vector<std::string>{"MailTo:bimble@example.org []", "http://example.org/ []",
                                        "http://example.org/s?N=7 []", companion + " [-x]"}));

    // Three launches of the same companion and one of a missing file. Only the three real launches
    // may start the player.
    for (int i = 0; i < 3; ++i) Run(launch);
    Run(missing);
    ASSERT_EQ(rig.Sim().Shell().Runs().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& run = rig.Sim().Shell().Runs()[size_t(i)];
        EXPECT_EQ(run.program, player);
        ASSERT_EQ(run.args.size(), 3u);
        EXPECT_EQ(run.args[0], companion);
        // Each launch passes a running counter as "-ve0", "-ve1" and "-ve2", taken from
        // CompanionIndex.
        EXPECT_EQ(run.args[1], "-ve" + std::to_string(i));
    }
    // A companion in this process counts as well.
    Run(openCompanion);
    // OpenCompanion opens the file in this process through OpenCharacter instead of the shell. It
    // still advances CompanionIndex: three launches plus this one make 4.
    EXPECT_EQ(opened, std::vector<std::string>{companion});
    EXPECT_EQ(rig.Zuna().Launch().CompanionIndex, 4);
}

TEST_F(NetworkActions, KeysAndClicksReachTheDesktop) {
    DesktopWindow editor;
    editor.title = "Notes";
    editor.rect = {500, 500, 700, 650};
    editor.visible = true;
    // A minimized window lets the test check that sending keys brings it back.
    editor.minimized = true;
    WindowId id = rig.Sim().Desktop().AddWindow(editor);
    // The two characters around 'A' are expected to turn into a press before the A and a release
    // after it, as the expected key list below shows.
    std::string shiftA = {char(250), 'A', char(251)};
    // The second SendKeys names "Note", which only begins the title "Notes", so nothing is typed
    // for it.
    int32_t keys = AddScript({Action(ActionCode::SendKeys, Params().Text("Notes").Text(shiftA)),
                              Action(ActionCode::SendKeys, Params().Text("Note").Text("B"))});
    int32_t clicks = AddScript({Action(ActionCode::LeftClick, Params().Int(2)),
                                Action(ActionCode::RightClick, Params().Int(0)),
                                Action(ActionCode::DoubleClick, Params().Int(1))});
    Start();
    Run(keys);
    std::vector<std::string> seen;
    using Event = sim::SimInput::Event;
    for (const Event& e : rig.Sim().Input().History())
        if (e.kind == Event::KeyDown || e.kind == Event::KeyUp)
            seen.push_back((e.kind == Event::KeyDown ? "+" : "-") + std::to_string(e.a));
    // Shift held by the text, and nothing typed for a window title that only
    // begins the same.
    EXPECT_EQ(seen, (std::vector<std::string>{"+16", "+65", "-65", "-16"}));
    auto shown = rig.Sim().Desktop().Window(id);
    ASSERT_TRUE(shown.has_value());
    EXPECT_FALSE(shown->minimized);

    // Only the events after this index come from the clicks, so the key events recorded earlier
    // are left out.
    size_t before = rig.Sim().Input().History().size();
    Run(clicks);
    std::string buttons;
    const auto& history = rig.Sim().Input().History();
    for (size_t i = before; i < history.size(); ++i) {
        const Event& e = history[i];
        if (e.kind == Event::ButtonDown) buttons += e.a == int32_t(MouseButton::Left) ? "L" : "R";
        if (e.kind == Event::ButtonUp) buttons += e.a == int32_t(MouseButton::Left) ? "l" : "r";
    }
    // The three click actions are expected to give four left press-release pairs in order and no
    // right-button event at all.
    EXPECT_EQ(buttons, "LlLlLlLl");
}

TEST_F(NetworkActions, GlidePointerArrivesAndStaysStillWhenAlreadyThere) {
    int32_t glide =
        AddScript({Action(ActionCode::GlidePointer, Params().Int(300).Int(200).Int(5))});
    Start();
    // The cursor starts at 100,100 after Start, so the first glide has a distance to cover.
    rig.Sim().Desktop().MoveCursor({100, 100});
    using Event = sim::SimInput::Event;
    // This collects every cursor event in the whole history, so the second glide can be checked by
    // the count staying the same.
    auto cursorMoves = [&] {
        std::vector<Point> out;
        for (const Event& e : rig.Sim().Input().History())
            if (e.kind == Event::Cursor) out.push_back({e.a, e.b});
        return out;
    };
    int64_t t0 = rig.Sim().Clock().NowMs();
    Run(glide);
    std::vector<Point> moves = cursorMoves();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), (Point{300, 200}));
    EXPECT_EQ(rig.Sim().Desktop().CursorPos(), (Point{300, 200}));
    // Every step that moved paused the script.
    EXPECT_GE(rig.Sim().Clock().NowMs() - t0, int64_t(5) * int64_t(moves.size()));

    // For example, 40 moving steps of 5 ms each would mean at least 200 ms passed on the simulated
    // clock. The second glide starts where the first ended, at 300,200.
    int64_t t1 = rig.Sim().Clock().NowMs();
    Run(glide);
    EXPECT_EQ(cursorMoves().size(), moves.size());
    // Already at the target, the glide moves nothing and does not wait, so the clock does not
    // move.
    EXPECT_EQ(rig.Sim().Clock().NowMs(), t1);
}

TEST_F(NetworkActions, RunOnStartupRegistersTheProgramExceptInPreview) {
    int32_t on = AddScript({Action(ActionCode::RunOnStartup)});
    int32_t off = AddScript({Action(ActionCode::DoNotRunOnStartup)});
    TfmZuna& z = Start([](TfmZuna& zuna) { zuna.Launch().ExecutablePath = "/opt/bimble/player"; });
    // Reads the checked flag of the built-in Run on Startup item, which the actions are expected
    // to keep in step with the startup entry.
    auto checked = [&] { return BuiltinMenuItem(z.Menu(), BuiltinItem::RunOnStartup)->checked; };
    const std::string title = z.Package().Title;
    ASSERT_FALSE(title.empty());
    Run(on);
    // The startup entry is keyed by the package title and holds the ExecutablePath that was set in
    // configure.
    EXPECT_EQ(rig.Sim().Shell().StartupEntry(title), "/opt/bimble/player");
    EXPECT_TRUE(checked());
    Run(off);
    EXPECT_FALSE(rig.Sim().Shell().StartupEntry(title).has_value());
    EXPECT_FALSE(checked());
    // The menu item goes through the same path.
    z.MenuCommand(kBuiltinMenuIdBase + int32_t(BuiltinItem::RunOnStartup));
    // From the off state, the menu command registers the program again and checks the item.
    EXPECT_EQ(rig.Sim().Shell().StartupEntry(title), "/opt/bimble/player");

    // In preview mode, DoNotRunOnStartup leaves both the entry and the check as they were.
    z.Launch().PreviewMode = true;
    Run(off);
    EXPECT_EQ(rig.Sim().Shell().StartupEntry(title), "/opt/bimble/player");
    EXPECT_TRUE(checked());
}

// Parameter order is kind, name, property, value. GetProperty replaces the value with the variable
// that receives the result.
TZPFExeAction SetProperty(int32_t kind, const std::string& name, int32_t property,
                          const std::string& value) {
    return Action(ActionCode::SetProperty, Params().Int(kind).Text(name).Int(property).Text(value));
}
TZPFExeAction GetProperty(int32_t kind, const std::string& name, int32_t property, int32_t var) {
    return Action(ActionCode::GetProperty, Params().Int(kind).Text(name).Int(property).VarRef(var));
}

// The entry is created as "Greet" and later addressed as "greet", so the name lookup must ignore
// case. It is linked to the script named "Hello", and the test expects "42" to land in Stored[2]
// of that menu.
TEST_F(NetworkActions, MenuEntriesMadeAndChangedByScripts) {
    int32_t hello = AddScript({Append("hello;")}, -1, "Hello");
    int32_t add = AddScript({SetProperty(1, "", 0, "Greet"), SetProperty(1, "greet", 4, "Hello"),
                             SetProperty(1, "Greet", 5, "42")});
    int32_t change =
        AddScript({SetProperty(1, "Greet", 1, "Say hi"), SetProperty(1, "Greet", 2, "0")});
    int32_t remove = AddScript({SetProperty(1, "Greet", 3, "")});
    (void)hello;
    TfmZuna& z = Start();
    Run(add);
    ASSERT_FALSE(z.Menu().items.empty());
    const MenuItem& top = z.Menu().items.front();
    EXPECT_EQ(top.caption, "Greet");
    int32_t tag = top.id;
    // The item's id is its package menu index plus one, so tag - 1 finds the stored entry.
    EXPECT_EQ(z.Package().Menus[size_t(tag - 1)].Stored[2], 42);
    // Choosing the item runs the script named Hello, which is the only thing that writes "hello;".
    z.MenuCommand(tag);
    EXPECT_EQ(Var("LOG"), "hello;");

    // The test expects property 1 to change the caption and property 2 with "0" to disable the
    // item.
    Run(change);
    MenuItem* item = FindMenuItem(z.Menu(), tag);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, "Say hi");
    EXPECT_FALSE(item->enabled);
    Run(remove);
    // After the removal the item can no longer be found by its id.
    EXPECT_EQ(FindMenuItem(z.Menu(), tag), nullptr);
}

TEST_F(NetworkActions, TheSendersMenuItemAndPackageSoundsByProperty) {
    TZunaMenu entry;
    entry.Caption = "Mood";
    rig.Package().Menus.push_back(entry);
    TZunaSound sound;
    sound.Name = "Song.mid";
    rig.Package().Sounds.push_back(sound);
    // Kind 3 with an empty name is expected to address the menu item that sent the script. Kind 2
    // addresses a package sound by name, ignoring case, and its value "<%LOG%>" is filled in with
    // the caption read first.
    int32_t fromMenu = AddScript({
        GetProperty(3, "", 0, kLog),
        GetProperty(3, "", 10, kN),
        SetProperty(3, "", 0, "Mood: happy"),
        SetProperty(3, "", 9, "0"),
        SetProperty(2, "SONG.MID", 0, "<%LOG%>"),
    });
    // Linking the entry to the script is what makes MenuCommand(1) run it with that menu item as
    // sender.
    rig.Package().Menus.back().ScriptId = fromMenu;
    TfmZuna& z = Start();
    // Stored[2] is set after Start, on the running package, so reading property 10 into N gives 5.
    z.Package().Menus[0].Stored[2] = 5;
    z.MenuCommand(1);
    EXPECT_EQ(Var("LOG"), "Mood");
    EXPECT_EQ(Var("N"), "5");
    EXPECT_EQ(z.Package().Menus[0].Caption, "Mood: happy");
    MenuItem* item = FindMenuItem(z.Menu(), 1);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->caption, "Mood: happy");
    EXPECT_FALSE(item->visible);
    // The sound's SecondPath gets the expanded template, which is the caption that was read before
    // it was changed.
    EXPECT_EQ(z.Package().Sounds[0].SecondPath, "Mood");

    // Not started from a menu item: the sender reads 0 and nothing changes.
    Run(fromMenu);
    // With the default sender, the caption read stores "0" into LOG, and the following sets leave
    // the menu entry alone.
    EXPECT_EQ(Var("LOG"), "0");
    EXPECT_EQ(z.Package().Menus[0].Caption, "Mood: happy");
}

}  // namespace
}  // namespace vz
