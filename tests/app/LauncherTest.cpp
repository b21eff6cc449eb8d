// The launcher over the simulated desktop: where the package comes from, the
// title other copies find it by, the close messages between copies, the tray
// icon and the start failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ModelFixture.h"
#include "app/ufmPlayer.h"
#include "data/RegistrySettings.h"
#include "data/uTemporaryFile.h"
#include "display/CharacterStage.h"
#include "expr/SystemState.h"
#include "platform/sim/SimMenus.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimSettingsStore.h"
#include "script/uZuna.h"

namespace vz {
namespace {

using test::AddScript;

// Each test gets a fresh temporary folder, settings store and simulated platform rooted in that
// folder. dir and settings are declared before sim, so both exist when sim's initializer calls
// Options(dir) and the constructor hands over &settings.
class LauncherTest : public testing::Test {
protected:
    // Roots a simulated platform at the folder, with its executable named "player" there. Tests
    // that need a second process, or a fresh hub for each case, build further platforms from the
    // same options, so they share the files.
    static sim::SimOptions Options(const test::TempDir& dir) {
        sim::SimOptions o;
        o.root = dir.Path().string();
        o.executable = dir / "player";
        return o;
    }
    LauncherTest() : sim(Options(dir)) {
        sim.SetSettings(&settings);
        // Gives the program file content that is not a package. The first test overwrites it with
        // an executable built by test::ExecutableOf, from which a character loads with no
        // arguments at all.
        std::ofstream(dir / "player", std::ios::binary) << "not a package";
    }

    // A package file that starts (start scripts, no animation); the number of
    // scripts tells packages apart (a file carries no title of its own).
    std::string WritePackage(const std::string& name, int32_t scripts = 1, bool tray = false,
                             const std::string& title = "") {
        TZPF zpf;
        // With an empty title the package gets neither a title nor a character record; the
        // second-start test uses this as its unnamed case.
        if (!title.empty()) {
            zpf.Title = title;
            zpf.HasCharacterRecord = true;
        }
        // Eleven option slots, all zero except slot 2, which is set from tray; the tray tests pass
        // true.
        zpf.Options.assign(11, 0);
        zpf.Options[2] = tray ? 1 : 0;
        // Scripts get ids 1 to scripts, all named Start with trigger 2. Passing 2 here makes the
        // loaded package report Scripts.size() == 2.
        for (int32_t id = 1; id <= scripts; ++id) AddScript(zpf, id, "Start", {}, 2);
        std::string path = dir / name;
        Bytes bytes = vz::WritePackage(zpf);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // Texts of the dialogs shown so far, oldest first.
    std::vector<std::string> Shown() {
        std::vector<std::string> out;
        for (const auto& s : sim.Dialogs().History()) out.push_back(s.text);
        return out;
    }

    test::TempDir dir;
    sim::SimSettingsStore settings;
    sim::SimPlatform sim;
};

TEST_F(LauncherTest, TheProgramsExtraFilesAreInTheTemporaryFolderWhileItRuns) {
    Bytes program = test::ExecutableOf(
        {}, {"2.4", "", "Zed", 0, {{kExtraElamp, {1, 2}, ""}, {kExtraNamed, {3}, "notes.dat"}}});
    std::ofstream(dir / "player", std::ios::binary)
        .write(reinterpret_cast<const char*>(program.data()), std::streamsize(program.size()));
    // Read before the player exists, so the checks after its destruction look at the same folder.
    std::string temp = sim.Get().folders->TempFolder();
    {
        // Scoped so that leaving the braces destroys the player; the two checks after the block
        // expect both extra files to be gone by then.
        TfmPlayer player(sim.Get(), {});
        player.FormCreate();
        ASSERT_EQ(player.Characters.size(), 1u);
        EXPECT_EQ(player.Characters[0]->Package().Title, "Zed");
        EXPECT_TRUE(std::filesystem::exists(temp + "/elamp.dll"));
        EXPECT_TRUE(std::filesystem::exists(temp + "/notes.dat"));
    }
    EXPECT_FALSE(std::filesystem::exists(temp + "/elamp.dll"));
    EXPECT_FALSE(std::filesystem::exists(temp + "/notes.dat"));
}

TEST_F(LauncherTest, ThePackageNamedLastOnTheCommandLineIsPlayedAndNamesTheApplication) {
    std::string first = WritePackage("first.zpf", 1);
    std::string second = WritePackage("Second.TMP", 2);
    // The last package argument wins: first.zpf has one script and Second.TMP has two. The
    // -zpfpath switch between them sets PackageDir, and the expectation shows "_$_" in its text
    // read back as a space.
    TfmPlayer player(sim.Get(), {first, "-zpfpathC:_$_Files", second});
    player.FormCreate();
    ASSERT_EQ(player.Characters.size(), 1u);
    TfmZuna& c = *player.Characters[0];
    EXPECT_EQ(c.Package().Scripts.size(), 2u);
    EXPECT_EQ(c.Package().PackageDir, "C: Files");
    EXPECT_TRUE(player.FromFile);
    EXPECT_TRUE(c.Launch().PreviewMode);
    // The application title is this fixed text; the package written here has no title of its own.
    EXPECT_EQ(sim.Get().application->Title(), "Screen Zuna Viewer");
    // Other copies find it by its title.
    EXPECT_TRUE(sim.Instances().Exists("Screen Zuna Viewer"));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(LauncherTest, CloseMessagesGoToCompanionsOrOnlyToTheParent) {
    struct Case {
        const char* name;
        std::vector<std::string> extraArgs;
        std::vector<std::string> told;  // peers that receive the close message
    };
    // Peers that should hear and peers that should stay silent: KESH_ZEZED9 never receives a
    // close, and Parent receives none from the main copy.
    const std::vector<std::string> peers = {"Parent", "KESH_ZEZED0", "KESH_ZEZED8", "KESH_ZEZED9"};
    for (const Case& c :
         {Case{"main copy", {}, {"KESH_ZEZED0", "KESH_ZEZED8"}},
          Case{"companion", {"-ve3", "-VHParent"}, {"Parent"}},
          Case{"later -VE/-VH win", {"-VE1", "-VHNobody", "-vhParent"}, {"Parent"}}}) {
        // One platform per case, so peers, clock and the quit request do not leak between cases;
        // only the settings store is shared.
        sim::SimPlatform local(Options(dir));
        local.SetSettings(&settings);
        std::vector<std::string> got;
        for (const std::string& p : peers)
            local.Hub().AddPeer(p, [&got, p](int32_t code, int32_t param) {
                if (code == kMsgClose && param == kMsgClose) got.push_back(p);
            });
        std::vector<std::string> args = {WritePackage("c.zpf")};
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        TfmPlayer player(local.Get(), args);
        player.FormCreate();
        ASSERT_EQ(player.Characters.size(), 1u) << c.name;
        player.Characters[0]->CloseWindow();
        // The loop was asked to quit; run what was posted before it ends.
        for (int i = 0; i < 100 && local.Clock().RunOne(); ++i) {
        }
        // Order matters: got must list the peers in the order the closes arrived. The third case
        // also shows that the switches match whatever their case, and that the last -VE and -VH
        // given replace earlier ones.
        EXPECT_EQ(got, c.told) << c.name;
        EXPECT_TRUE(local.Clock().QuitRequested()) << c.name;
    }
}

TEST_F(LauncherTest, ACloseRequestFromTheParentIsNotEchoedBack) {
    std::vector<std::string> got;
    sim.Hub().AddPeer("Parent",
                      [&](int32_t code, int32_t) { got.push_back(std::to_string(code)); });
    // -ve0 and -vhParent make this copy a companion registered as KESH_ZEZED0, as the next line
    // asserts.
    TfmPlayer player(sim.Get(), {WritePackage("c.zpf"), "-ve0", "-vhParent"});
    player.FormCreate();
    ASSERT_TRUE(sim.Instances().Exists("KESH_ZEZED0"));
    // Posts as if from the parent's process, through the same hub and clock.
    sim::SimInstanceChannel parent(sim.Hub(), sim.Clock());
    parent.Post("KESH_ZEZED0", kMsgClose, kMsgClose);
    for (int i = 0; i < 100 && sim.Clock().RunOne(); ++i) {
    }
    EXPECT_TRUE(player.Characters[0]->Closed());
    // The Parent callback records every code, so an empty list means nothing at all was sent back.
    EXPECT_TRUE(got.empty());
}

// Where no tray icon can show a hidden character again, starting it again
// does: the second start opens nothing and asks the running copy to show
// itself. A package without a name of its own is no second start of anything.
TEST_F(LauncherTest, ASecondStartShowsTheRunningCharacterInsteadOfOpeningAnother) {
    for (bool named : {true, false}) {
        // The same file is rewritten for each case, either titled "Pal" or with no title.
        std::string path = WritePackage("pal.zpf", 1, false, named ? "Pal" : "");
        TfmPlayer running(sim.Get(), {path});
        running.FormCreate();
        ASSERT_EQ(running.Characters.size(), 1u);
        TfmZuna& c = *running.Characters[0];
        c.MenuHideShow();
        ASSERT_FALSE(c.Stage().Window().IsVisible());

        sim::SimPlatform other(Options(dir));  // another process on the same desktop
        other.SetSettings(&settings);
        // Sharing the first platform's hub lets this copy find the running one.
        other.Instances().UseHub(sim.Hub());
        TfmPlayer again(other.Get(), {path});
        again.FormCreate();
        // Runs the first process's clock, so the show request the second copy posted gets
        // delivered.
        for (int i = 0; i < 100 && sim.Clock().RunOne(); ++i) {
        }
        // Named: the second copy hands over, opens no character, and the hidden one shows again.
        // Unnamed: it opens its own character, and the first stays hidden.
        EXPECT_EQ(again.HandedOver(), named);
        EXPECT_EQ(again.Characters.empty(), named);
        EXPECT_EQ(c.Stage().Window().IsVisible(), named);
        EXPECT_FALSE(c.Closed());
        if (named) {
            // Once shown again, the first builtin item's caption is back to Hide.
            EXPECT_EQ(FindMenuItem(c.Menu(), kBuiltinMenuIdBase)->caption, "Hide");
        }
    }
}

TEST_F(LauncherTest, TrayIconOrNoWayToHide) {
    {
        TfmPlayer player(sim.Get(), {WritePackage("tray.zpf", 1, true)});
        player.FormCreate();
        ASSERT_TRUE(player.Tray);
        EXPECT_TRUE(player.Tray->IsVisible());
        auto* tray = static_cast<sim::SimTrayIcon*>(player.Tray.get());
        // The package has no title, so the hint is the application's title.
        EXPECT_EQ(tray->Hint(), "Screen Zuna Viewer");
        // A pointer comparison: the tray shows the character's own menu object.
        EXPECT_EQ(tray->Menu(), &player.Characters[0]->Menu());
        EXPECT_TRUE(FindMenuItem(player.Characters[0]->Menu(), kBuiltinMenuIdBase)->visible);
    }
    {
        TfmPlayer player(sim.Get(), {WritePackage("long.zpf", 1, true)});
        // The hint follows the title set here, so the hook runs before the hint is set; a
        // 70-character title yields a hint of its first 63 characters.
        player.OnCharacterCreated = [](TfmZuna& c) { c.Package().Title = std::string(70, 'T'); };
        player.FormCreate();
        ASSERT_TRUE(player.Tray);
        EXPECT_EQ(static_cast<sim::SimTrayIcon*>(player.Tray.get())->Hint(), std::string(63, 'T'));
    }
    {
        // A desktop without a tray host: the no-tray way, so Hide is never offered.
        sim.Menus().SetTrayHost(false);
        TfmPlayer player(sim.Get(), {WritePackage("hostless.zpf", 1, true)});
        player.FormCreate();
        EXPECT_FALSE(player.Tray);
        EXPECT_FALSE(FindMenuItem(player.Characters[0]->Menu(), kBuiltinMenuIdBase)->visible);
        sim.Menus().SetTrayHost(true);
    }
    // Without the tray flag there is no icon, and both Hide and Separator2 are hidden.
    TfmPlayer player(sim.Get(), {WritePackage("plain.zpf")});
    player.FormCreate();
    EXPECT_FALSE(player.Tray);
    MenuModel& menu = player.Characters[0]->Menu();
    EXPECT_FALSE(FindMenuItem(menu, kBuiltinMenuIdBase + int32_t(BuiltinItem::Hide))->visible);
    EXPECT_FALSE(
        FindMenuItem(menu, kBuiltinMenuIdBase + int32_t(BuiltinItem::Separator2))->visible);
}

// Some tray hosts read the whole menu before they show it: the icon must be
// told the finished menu at start and every change after it.
TEST_F(LauncherTest, TheTrayIconIsToldEachChangeOfTheMenu) {
    TfmPlayer player(sim.Get(), {WritePackage("tray.zpf", 1, true)});
    player.FormCreate();
    ASSERT_TRUE(player.Tray);
    auto* tray = static_cast<sim::SimTrayIcon*>(player.Tray.get());
    TfmZuna& c = *player.Characters[0];
    // True only when the latest update equals the current menu serialized by MenuToJson, so a
    // stale last update fails it.
    auto toldNow = [&] {
        return !tray->MenuUpdates().empty() &&
               tray->MenuUpdates().back() == sim::MenuToJson(c.Menu());
    };
    // Caption of the item at index at in a serialized menu; at() throws on a missing index or
    // field.
    auto caption = [](const sim::TraceFields& items, size_t at) {
        return items.at(at).at("caption").get<std::string>();
    };
    ASSERT_TRUE(toldNow());
    EXPECT_EQ(caption(tray->MenuUpdates().back(), 0), "Hide");

    // Hide is chosen twice, toggling the same item: the third command shows the character again.
    const struct {
        const char* name;
        BuiltinItem item;
    } commands[] = {{"hide", BuiltinItem::Hide},
                    {"run on startup", BuiltinItem::RunOnStartup},
                    {"show", BuiltinItem::Hide}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        size_t before = tray->MenuUpdates().size();
        tray->Choose(kBuiltinMenuIdBase + int32_t(command.item));
        // Each command must add at least one update.
        EXPECT_GT(tray->MenuUpdates().size(), before);
        EXPECT_TRUE(toldNow());
    }
    // The update before the last reads Show: hiding renamed the item, the run-on-startup change
    // kept that name, and the final show's update turned it back to Hide.
    EXPECT_EQ(caption(tray->MenuUpdates()[tray->MenuUpdates().size() - 2], 0), "Show");
}

TEST_F(LauncherTest, ACharacterOpensAnotherPackageInANewWindowOfTheSameProgram) {
    TfmPlayer player(sim.Get(), {WritePackage("first.zpf", 1, true)});
    player.FormCreate();
    ASSERT_EQ(player.Characters.size(), 1u);
    TfmZuna& first = *player.Characters[0];
    // The launcher gives each character this callback for opening further packages.
    ASSERT_TRUE(first.Launch().OpenCharacter);
    std::string title = sim.Get().application->Title();

    first.Launch().OpenCharacter(WritePackage("second.zpf", 2));
    ASSERT_EQ(player.Characters.size(), 2u);
    TfmZuna& second = *player.Characters[1];
    EXPECT_EQ(second.Package().Scripts.size(), 2u);
    EXPECT_TRUE(second.Stage().Window().IsVisible());
    EXPECT_NE(second.Stage().Window().Id(), first.Stage().Window().Id());
    // Both windows must be listed among the program's own window ids.
    const std::vector<int64_t>& own = player.State().OwnWindows;
    for (TfmZuna* c : {&first, &second})
        EXPECT_NE(std::find(own.begin(), own.end(), int64_t(c->Stage().Window().Id())), own.end());
    EXPECT_EQ(sim.Get().application->Title(), title);  // the first one names the program
    // Only the first character keeps the tray; a later one can still hide.
    EXPECT_EQ(static_cast<sim::SimTrayIcon*>(player.Tray.get())->Menu(), &first.Menu());
    EXPECT_TRUE(FindMenuItem(second.Menu(), kBuiltinMenuIdBase + int32_t(BuiltinItem::Hide))->visible);

    // A file that cannot be read: the launcher says so, and no third window.
    EXPECT_ANY_THROW(first.Launch().OpenCharacter(dir / "missing.zpf"));
    EXPECT_EQ(player.Characters.size(), 2u);
    std::vector<std::string> shown = Shown();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Error decoding file"), shown.end());
}

TEST_F(LauncherTest, TheSystemProxyIsReadAtStart) {
    sim.System().SetProxy({"proxy.example", "3128"});
    TfmPlayer player(sim.Get(), {WritePackage("plain.zpf")});
    player.FormCreate();
    ASSERT_EQ(player.Characters.size(), 1u);
    TZPF& zpf = player.Characters[0]->Package();
    // Both variables must exist before their texts are read through them.
    ASSERT_TRUE(zpf.VariableByName("PROXY") && zpf.VariableByName("PROXY_PORT"));
    EXPECT_EQ(zpf.VariableByName("PROXY")->AsText(), "proxy.example");
    EXPECT_EQ(zpf.VariableByName("PROXY_PORT")->AsText(), "3128");
}

TEST_F(LauncherTest, HostsTheDesktopExemptsFromItsProxyAreFetchedDirectly) {
    // The third field lists hosts exempt from the proxy; with ".intranet.lan" listed,
    // wiki.intranet.lan is fetched directly.
    sim.System().SetProxy({"proxy.example", "3128", "localhost, .intranet.lan"});
    sim.Http().AddRoute("http://wiki.intranet.lan/", {200, "OK", {"x"}, 10, ""});
    sim.Http().AddRoute("http://example.org/", {200, "OK", {"x"}, 10, ""});
    TfmPlayer player(sim.Get(), {WritePackage("plain.zpf")});
    player.FormCreate();
    ASSERT_EQ(player.Characters.size(), 1u);
    TfmZuna& c = *player.Characters[0];
    std::string buffer;
    // Issues a GET and returns the proxy recorded on the last request as host:port; ":" means both
    // parts were empty.
    auto proxyOf = [&](const std::string& address) {
        c.HttpGet(address, {}, buffer);
        const HttpRequest& sent = sim.Http().Requests().back();
        return sent.proxyHost + ":" + sent.proxyPort;
    };
    EXPECT_EQ(proxyOf("http://wiki.intranet.lan/"), ":");
    EXPECT_EQ(proxyOf("http://example.org/"), "proxy.example:3128");
    // Once a script points PROXY elsewhere, that proxy serves every host.
    c.Package().VariableByName("PROXY")->Assign(std::string("other.example"));
    EXPECT_EQ(proxyOf("http://wiki.intranet.lan/"), "other.example:3128");
}

TEST_F(LauncherTest, AProgramWithoutPackageEndsWithNoStartCode) {
    TfmPlayer player(sim.Get(), {});
    player.FormCreate();
    // With no argument and a program file that is not a package, this is the only dialog, and the
    // loop is asked to quit.
    EXPECT_EQ(Shown(), std::vector<std::string>{"No OnIdle/Startup code"});
    EXPECT_TRUE(sim.Clock().QuitRequested());
}

// One temporary-file manager for the whole program: what an earlier run left
// goes at start, what this run's characters wrote goes when the launcher ends.
TEST_F(LauncherTest, TheTemporaryFilesOfARunGoAtItsEndAndLeftoversAtTheNextStart) {
    const std::string temp = sim.Get().folders->TempFolder();
    const std::string leftover = temp + "/0_12.wav";
    std::ofstream(leftover) << "left by a crash";
    // Registers the leftover in the DeleteList setting, which the next start reads.
    RegistrySettings(sim.Get()).WriteText("DeleteList", ";%;" + leftover);
    std::string written;
    {
        TfmPlayer player(sim.Get(), {WritePackage("plain.zpf")});
        // Checked before FormCreate, because constructing the launcher has already removed the
        // leftover.
        EXPECT_FALSE(std::filesystem::exists(leftover));
        player.FormCreate();
        ASSERT_EQ(player.Characters.size(), 1u);
        TTemporaryFile* files = player.State().TemporaryFiles;
        ASSERT_NE(files, nullptr);
        // Written through the shared manager during the run; it must exist until the player is
        // destroyed at the closing brace.
        written = files->WriteTempFile("SWF", "movie", 5);
        EXPECT_TRUE(std::filesystem::exists(written));
    }
    EXPECT_FALSE(written.empty());
    EXPECT_FALSE(std::filesystem::exists(written));
}

TEST_F(LauncherTest, TheAuthoringToolsPreviewFileIsDeletedWhenTheLauncherEnds) {
    std::filesystem::create_directories(dir / "x");
    // Two files in one folder whose names differ only in the case of one letter.
    std::string preview = WritePackage("x/preview.tmp");
    std::string other = WritePackage("x/Preview.tmp");
    {
        TfmPlayer player(sim.Get(), {preview});
        player.FormCreate();
    }
    // The file that matches exactly is deleted once its run ends.
    EXPECT_FALSE(std::filesystem::exists(preview));
    {
        TfmPlayer player(sim.Get(), {other});  // the name must match exactly
        player.FormCreate();
    }
    EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace
}  // namespace vz
