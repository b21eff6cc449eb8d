// The start sequence and the popup menu with its commands.
#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "app/CharacterMenu.h"
#include "image/WindowsBitmap.h"

namespace vz::test {
namespace {

using Lines = std::vector<std::string>;

// Collects captions in menu order and skips items that are not visible unless visibleOnly is
// false; only one level is read, so a submenu needs its own call on children.
Lines Captions(const std::vector<MenuItem>& items, bool visibleOnly = true) {
    Lines out;
    for (const MenuItem& i : items)
        if (i.visible || !visibleOnly) out.push_back(i.caption);
    return out;
}

TZunaMenu Entry(const std::string& caption, const std::string& parent = "",
                int32_t flags = kMenuVisible | kMenuEnabled) {
    TZunaMenu m;
    m.Caption = caption;
    m.ParentCaption = parent;
    m.Flags = flags;
    return m;
}

// An animation that is neither a start nor an idle kind gives start nothing to run. It shows
// exactly one message, asks the clock to quit and never shows the window.
TEST(StartTest, NothingToRunEndsWithTheMessage) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Wave", 5);  // neither start-up nor idle
    TfmZuna& z = rig.Start();
    ASSERT_EQ(rig.Sim().Dialogs().History().size(), 1u);
    EXPECT_EQ(rig.Sim().Dialogs().History()[0].text, "No OnIdle/Startup code");
    EXPECT_TRUE(rig.Sim().Clock().QuitRequested());
    EXPECT_FALSE(z.Stage().Window().IsVisible());
}

// A single script on trigger 2 is enough to keep the program running: no message and no quit
// request. The trigger is the last AddScript argument, and the log reports it as "trigger <n>
// s<id>".
TEST(StartTest, StartScriptAloneKeepsTheProgramRunning) {
    CharacterRig rig;
    AddScript(rig.Package(), 1, "hello", {Act(82)}, 2);
    rig.Package().NextScriptId = 2;
    rig.Start();
    EXPECT_TRUE(rig.Sim().Dialogs().History().empty());
    EXPECT_FALSE(rig.Sim().Clock().QuitRequested());
}

// Start order is every trigger-2 script by id (s1, then s2), then the start-kind animation, and
// "show" comes last. Only after time passes does the idle animation follow the start one.
TEST(StartTest, StartScriptsThenStartAnimationThenIdleThenShow) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    AddAnimation(rig.Package(), "Hello", kKindStart, 2, 1);
    AddScript(rig.Package(), 1, "a", {Act(82)}, 2);
    AddScript(rig.Package(), 2, "b", {Act(82)}, 2);
    rig.Package().NextScriptId = 3;
    TfmZuna& z = rig.Start();
    EXPECT_EQ(rig.log.lines[0], "trigger 2 s1");
    EXPECT_EQ(rig.log.lines[1], "trigger 2 s2");
    EXPECT_EQ(rig.log.lines[2], "anim Hello");
    EXPECT_EQ(rig.log.lines.back(), "show");
    EXPECT_TRUE(z.Stage().Window().IsVisible());
    // Advancing the rig lets the start animation run out. With("anim") keeps only the animation
    // lines, so idle must appear second.
    rig.Advance(100);
    EXPECT_EQ(rig.log.With("anim"), (Lines{"anim Hello", "anim Idle"}));
}

// With SaverConfigure set, the start scripts still run first. After that, one About box replaces
// the character: no animation, a quit request and a hidden window.
TEST(StartTest, ConfiguringTheSaverShowsTheAboutBoxAfterTheStartScriptsThenEnds) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Hello", kKindStart, 2, 1);
    AddScript(rig.Package(), 1, "a", {Act(82)}, 2);
    rig.Package().NextScriptId = 2;
    // The callback changes the launch settings before the start sequence, which is why the flag
    // already affects what start does.
    TfmZuna& z = rig.Start([](TfmZuna& c) { c.Launch().SaverConfigure = true; });
    EXPECT_EQ(rig.log.lines[0], "trigger 2 s1");
    ASSERT_EQ(rig.Sim().Dialogs().Abouts().size(), 1u);
    EXPECT_TRUE(rig.log.With("anim").empty());  // the character never starts
    EXPECT_TRUE(rig.Sim().Clock().QuitRequested());
    EXPECT_FALSE(z.Stage().Window().IsVisible());
}

// The About command reads the package title, appends DesignVersion to the fixed link text and uses
// the launch icon. While AboutText is empty, the info is a built-in text. ClickAboutLink makes the
// simulated box follow its link, so the shell gets one request.
TEST(MenuCommandTest, AboutShowsThePackageTextsAndItsLinkOpensTheGuide) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    TfmZuna& z = rig.Start();
    // These fields are set after Start, so the About box must read them when the command runs, not
    // at start.
    z.Package().Title = "Bimble";
    z.Package().DesignVersion = "2.4";
    z.Launch().AppIcon = Image(32, 32, 0xFF112233);
    rig.Sim().Dialogs().ClickAboutLink = true;
    // A built-in command id is kBuiltinMenuIdBase plus the BuiltinItem value.
    z.MenuCommand(kBuiltinMenuIdBase + int32_t(BuiltinItem::About));
    ASSERT_EQ(rig.Sim().Dialogs().Abouts().size(), 1u);
    const AboutBox& box = rig.Sim().Dialogs().Abouts()[0];
    EXPECT_EQ(box.title, "Bimble");
    EXPECT_EQ(box.linkText, "Screen Zuna Design 2.4");
    EXPECT_EQ(box.icon, z.Launch().AppIcon);
    EXPECT_NE(box.info.find("Screen Zuna Design"), std::string::npos);  // the default text
    ASSERT_EQ(rig.Sim().Shell().Requests().size(), 1u);
    // rfind with position 0 is a starts-with check on the opened address.
    EXPECT_EQ(rig.Sim().Shell().Requests()[0].target.rfind("https://", 0), 0u);

    // A non-empty AboutText replaces the built-in info entirely, as the exact match below shows.
    z.Package().AboutText = "Made by Ana.";
    z.MenuCommand(kBuiltinMenuIdBase + int32_t(BuiltinItem::About));
    EXPECT_EQ(rig.Sim().Dialogs().Abouts().back().info, "Made by Ana.");
    EXPECT_TRUE(rig.Sim().Dialogs().History().empty());  // no message boxes
}

// Package entries come first in their Menus order; "Gone" (flags 0) is dropped and "Grey" stays
// but is disabled. Children come out reversed (X then Y becomes Y, X). An item's id is its index
// in Menus plus one: A at 0 gets 1, Y at 3 gets 4. A separator then leads into the built-in items.
TEST(MenuTest, PackageEntriesAboveBuiltInItems) {
    TZPF zpf;
    zpf.Menus = {Entry("A"), Entry("X", "A"), Entry("B"), Entry("Y", "A"), Entry("C"),
                 Entry("Grey", "", kMenuVisible), Entry("Gone", "", 0)};
    MenuModel m = BuildCharacterMenu(zpf);
    EXPECT_EQ(Captions(m.items), (Lines{"A", "B", "C", "Grey", "-", "Hide", "Mute", "-", "About",
                                        "Run on Startup", "-", "Close"}));
    EXPECT_EQ(Captions(m.items[0].children), (Lines{"Y", "X"}));
    EXPECT_FALSE(m.items[3].enabled);
    EXPECT_EQ(m.items[0].id, 1);
    EXPECT_EQ(m.items[0].children[0].id, 4);
}

// Entry images are decoded from encoded bitmap bytes. The key colour becomes transparent only with
// kMenuImageTransparent. Bytes that fail to decode, and an empty Image, both leave the item
// without an image.
TEST(MenuTest, EntryBitmapsBecomeImagesWithTheirTransparentColour) {
    // A 2 x 1 bitmap: a red pixel and a white one; white is the entry's key colour.
    WindowsBitmap picture;
    picture.width = 2;
    picture.height = 1;
    picture.pixels = {0xFFFF0000u, 0xFFFFFFFFu};
    TZPF zpf;
    zpf.Menus = {Entry("Plain"), Entry("Keyed"), Entry("Broken"), Entry("None")};
    zpf.Menus[0].Image = zpf.Menus[1].Image = EncodeWindowsBitmap(picture);
    // The key is the 24-bit value 0xFFFFFF, with no alpha byte, yet the keyed entry's white pixel
    // 0xFFFFFFFF is still matched.
    zpf.Menus[0].TransparentColor = zpf.Menus[1].TransparentColor = 0xFFFFFF;
    zpf.Menus[1].Flags |= kMenuImageTransparent;
    zpf.Menus[2].Image = {'B', 'M', 1, 2, 3};
    MenuModel m = BuildCharacterMenu(zpf);

    ASSERT_TRUE(m.items[0].image.has_value());
    EXPECT_EQ(m.items[0].image->Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(m.items[0].image->Pixel(1, 0), 0xFFFFFFFFu);  // no mask without the flag
    ASSERT_TRUE(m.items[1].image.has_value());
    EXPECT_EQ(m.items[1].image->Pixel(0, 0), 0xFFFF0000u);
    // Shifting right by 24 keeps just the alpha byte, which must be 0 for the keyed pixel.
    EXPECT_EQ(m.items[1].image->Pixel(1, 0) >> 24, 0u);  // the key colour is see-through
    EXPECT_FALSE(m.items[2].image.has_value());
    EXPECT_FALSE(m.items[3].image.has_value());
}

// The second "A" names "A" as its parent, so its children can be found by caption without end. The
// builder must stop the nesting, and the test accepts up to 16 levels.
TEST(MenuTest, CircularSubmenusStopAtABoundedDepth) {
    TZPF zpf;
    zpf.Menus = {Entry("A"), Entry("A", "A")};
    MenuModel m = BuildCharacterMenu(zpf);
    size_t depth = 0;
    // Follows the first child at each level and counts the levels until an item has no children.
    for (const MenuItem* i = &m.items[0]; !i->children.empty(); i = &i->children[0]) ++depth;
    EXPECT_LE(depth, 16u);
}

TEST(MenuTest, TextTableCaptionsOnlyWithEightEntries) {
    TZPF zpf;
    zpf.TextTable = {"Info", "Bye", "Hush", "Autostart", "Go away", "Top", "Remove"};
    EXPECT_EQ(BuildCharacterMenu(zpf).items[0].caption, "Hide");
    zpf.TextTable.push_back("Come back");
    MenuModel m = BuildCharacterMenu(zpf);
    EXPECT_EQ(Captions(m.items, false),
              (Lines{"Go away", "Hush", "-", "Info", "Autostart", "Top", "Remove", "-", "Bye"}));
}

// The first Hide hides the window, mutes the player and sets the caption to TextTable[7]. The same
// id used again shows the window, unmutes it and puts back TextTable[4].
TEST(MenuCommandTest, HideShowsEntrySevenAndSwitchesSoundOff) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    rig.Package().TextTable = {"0", "1", "2", "3", "Away", "5", "6", "Back"};
    TfmZuna& z = rig.Start();
    int32_t hide = MenuItemIdByName(z.Menu(), "Hide");
    z.MenuCommand(hide);
    EXPECT_FALSE(z.Stage().Window().IsVisible());
    EXPECT_EQ(BuiltinMenuItem(z.Menu(), BuiltinItem::Hide)->caption, "Back");
    EXPECT_TRUE(z.Stage().Player().Muted);
    z.MenuCommand(hide);
    EXPECT_TRUE(z.Stage().Window().IsVisible());
    EXPECT_EQ(BuiltinMenuItem(z.Menu(), BuiltinItem::Hide)->caption, "Away");
    EXPECT_FALSE(z.Stage().Player().Muted);
}

// Two Act(94) actions in one script still leave the window on top with the StayOnTop item checked,
// so a repeat does not toggle it back. FireScript runs a script by id, with no trigger involved.
TEST(MenuCommandTest, StayOnTopActionsOnlyChangeWhatNeedsChanging) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    AddScript(rig.Package(), 1, "top", {Act(94), Act(94)});
    AddScript(rig.Package(), 2, "normal", {Act(95)});
    rig.Package().NextScriptId = 3;
    TfmZuna& z = rig.Start();
    z.Runner().FireScript(1, {}, "", "");
    EXPECT_TRUE(z.Stage().Window().StaysOnTop());
    EXPECT_TRUE(BuiltinMenuItem(z.Menu(), BuiltinItem::StayOnTop)->checked);
    z.Runner().FireScript(2, {}, "", "");
    EXPECT_FALSE(z.Stage().Window().StaysOnTop());
}

// The character starts frontmost with the editor as foreground. After the script it sits directly
// below the editor and above "Lower", and the foreground does not change.
TEST(WindowOrderTest, PlaceBehindActiveWindowGoesDirectlyBelowIt) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    AddScript(rig.Package(), 1, "behind", {Act(101)});
    rig.Package().NextScriptId = 2;
    TfmZuna& z = rig.Start();
    sim::SimDesktop& desk = rig.Sim().Desktop();
    WindowId lower = desk.AddWindow({.title = "Lower", .rect = {0, 0, 300, 300}, .visible = true});
    WindowId editor =
        desk.AddWindow({.title = "Editor", .rect = {0, 0, 300, 300}, .visible = true});
    // Raising the character first means the action has to move it down past the editor.
    z.Stage().Window().BringToFront();
    desk.SetForeground(editor);
    z.Runner().FireScript(1, {}, "", "");
    EXPECT_EQ(desk.Below(editor), z.Stage().Window().Id());
    EXPECT_EQ(desk.Below(z.Stage().Window().Id()), lower);
    EXPECT_EQ(desk.Foreground(), editor);

    // With only the program's own windows active there is nobody to go behind.
    z.Stage().Window().BringToFront();
    // With the other windows gone, the same script must leave the character first in Windows().
    desk.RemoveWindow(editor);
    desk.RemoveWindow(lower);
    z.Runner().FireScript(1, {}, "", "");
    EXPECT_EQ(desk.Windows().front().id, z.Stage().Window().Id());
}

TEST(MenuCommandTest, OptionZeroStartsOnTop) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    rig.Package().Options[0] = 1;
    TfmZuna& z = rig.Start();
    EXPECT_TRUE(z.Stage().Window().StaysOnTop());
    EXPECT_TRUE(BuiltinMenuItem(z.Menu(), BuiltinItem::StayOnTop)->visible);
}

// With a close-kind animation, Close only starts closing. The form is closed once time has passed,
// the trigger-1 script has run exactly once, the last log line is "exit" and quit is requested.
TEST(MenuCommandTest, CloseWaitsForTheClosingAnimation) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    AddAnimation(rig.Package(), "Bye", kKindClose, 3, 1);
    AddScript(rig.Package(), 1, "closing", {Act(82)}, 1);
    rig.Package().NextScriptId = 2;
    TfmZuna& z = rig.Start();
    z.MenuCommand(MenuItemIdByName(z.Menu(), "Close"));
    EXPECT_FALSE(z.Closed());
    rig.Advance(100);
    EXPECT_TRUE(z.Closed());
    EXPECT_EQ(rig.log.With("trigger 1"), (Lines{"trigger 1 s1"}));
    EXPECT_EQ(rig.log.lines.back(), "exit");
    EXPECT_TRUE(rig.Sim().Clock().QuitRequested());
}

TEST(MenuCommandTest, CloseWithoutClosingAnimationClosesAtOnce) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    TfmZuna& z = rig.Start();
    // The lowercase "close" still finds the item, so the name lookup ignores letter case. With no
    // close animation, closing happens inside the command.
    z.MenuCommand(MenuItemIdByName(z.Menu(), "close"));
    EXPECT_TRUE(z.Closed());
}

// An entry with ScriptId 1 runs that script when chosen. Its one action, with 5 and 0, leaves Left
// at 5, and the sender is recorded as a MenuItem with tag 1.
TEST(MenuCommandTest, PackageEntryRunsItsScriptWithTheItemAsSender) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    AddScript(rig.Package(), 1, "menu", {Act(3, Params().Int(5).Int(0).Done())});
    rig.Package().NextScriptId = 2;
    TZunaMenu entry = Entry("Jump");
    entry.ScriptId = 1;
    rig.Package().Menus = {entry};
    TfmZuna& z = rig.Start();
    z.MenuCommand(MenuItemIdByName(z.Menu(), "jump"));
    EXPECT_EQ(z.Stage().Left(), 5);
    EXPECT_EQ(z.Runner().Sender().Kind, SenderKind::MenuItem);
    EXPECT_EQ(z.Runner().Sender().Tag, 1);
}

// Minimizing raises trigger 7, restoring raises trigger 8 and a key press with the character in
// front raises trigger 5. The log keeps that order.
TEST(PersistenceTest, MinimizeAndRestoreRaiseTheirTriggers) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    AddScript(rig.Package(), 1, "min", {Act(82)}, 7);
    AddScript(rig.Package(), 2, "max", {Act(82)}, 8);
    AddScript(rig.Package(), 3, "key", {Act(82)}, 5);
    rig.Package().NextScriptId = 4;
    TfmZuna& z = rig.Start();
    rig.Sim().Application().Minimize();
    rig.Sim().Application().Restore();
    z.Stage().Window().BringToFront();
    rig.Sim().Desktop().KeyDown(65);
    EXPECT_EQ(rig.log.With("trigger"), (Lines{"trigger 7 s1", "trigger 8 s2", "trigger 5 s3"}));
}

}  // namespace
}  // namespace vz::test
