/*
 * Checks the launch-option helpers: how the executable's extension and first argument pick a
 * screen-saver mode and title, how switches in the argument list are parsed, how a saver daemon's
 * window id is read, when a second start hands over to a running copy, and how companion command
 * lines and close-message targets are built and read back. Each test calls the helpers directly
 * with literal arguments and compares fields of the result; table tests tag each failure with its
 * input.
 */
#include "app/LaunchOptions.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

struct EntryCase {
    const char* exe;
    std::vector<std::string> args;
    bool saverFile;
    bool install;
    SaverMode mode;
    // Each row pairs one executable path and argument list with the decision fields expected from
    // it.
    const char* title;  // nullptr: the title is left alone
};

TEST(LaunchOptions, EntryDecisionFromExtensionAndFirstArgument) {
    // The rows show that a name not ending in ".scr" runs under "Screen Zuna Viewer" whatever the
    // argument. A ".scr" in any case is a saver file whose first argument picks the mode: none,
    // empty or a c-word configures, a p-word previews, anything else runs. Only the whole word
    // "-install" sets install.
    const EntryCase cases[] = {
        {"/usr/bin/vezozadore", {}, false, false, SaverMode::Run, "Screen Zuna Viewer"},
        {"/usr/bin/vezozadore", {"/c"}, false, false, SaverMode::Run, "Screen Zuna Viewer"},
        {"C:\\Chars\\Zuna.scr", {}, true, false, SaverMode::Configure, "Vezozadore"},
        {"Zuna.SCR", {""}, true, false, SaverMode::Configure, "Vezozadore"},
        {"Zuna.scr", {"/c:1234"}, true, false, SaverMode::Configure, "Vezozadore"},
        {"Zuna.scr", {"-c"}, true, false, SaverMode::Configure, "Vezozadore"},
        {"Zuna.scr", {"config"}, true, false, SaverMode::Configure, "Vezozadore"},
        {"Zuna.scr", {"/p", "1234"}, true, false, SaverMode::Preview, nullptr},
        {"Zuna.scr", {"-P"}, true, false, SaverMode::Preview, nullptr},
        {"Zuna.scr", {"pink"}, true, false, SaverMode::Preview, nullptr},
        {"Zuna.scr", {"/s"}, true, false, SaverMode::Run, nullptr},
        {"Zuna.scr", {"x"}, true, false, SaverMode::Run, nullptr},
        {"Zuna.scr", {"-install"}, true, true, SaverMode::Run, nullptr},
        {"Zuna.scr", {"-INSTALLNOW"}, true, false, SaverMode::Run, nullptr},
        // Only the file's own extension counts, not a folder's.
        {"/opt/old.scr/vezozadore", {}, false, false, SaverMode::Run, "Screen Zuna Viewer"},
        {"/opt/zuna.scr.bak", {}, false, false, SaverMode::Run, "Screen Zuna Viewer"},
    };
    for (const EntryCase& c : cases) {
        // Only the first argument goes into the label, which is enough to tell the rows apart.
        std::string label = std::string(c.exe) + " " + (c.args.empty() ? "" : c.args[0]);
        EntryDecision d = DecideEntry(c.exe, c.args);
        EXPECT_EQ(d.screenSaverFile, c.saverFile) << label;
        EXPECT_EQ(d.install, c.install) << label;
        EXPECT_EQ(d.saverMode, c.mode) << label;
        // Presence is always compared; the text is compared only when both sides have one.
        EXPECT_EQ(d.title.has_value(), c.title != nullptr) << label;
        if (c.title && d.title) {
            EXPECT_EQ(*d.title, c.title) << label;
        }
    }
    EntryDecision preview = DecideEntry("z.scr", {"/p", "0x1f"});
    // Both arguments come back upper-cased, "/p" as "/P" and "0x1f" as "0X1F".
    EXPECT_EQ(preview.firstArg, "/P");
    EXPECT_EQ(preview.secondArg, "0X1F");
}

TEST(LaunchOptions, PreviewIconIsCentredWithTruncation) {
    // A 152 x 112 window (inclusive corners) and a 32 x 32 icon.
    PreviewIconPlace p = PreviewIconPosition(10, 20, 161, 131, 32, 32);
    // Width 161 - 10 + 1 = 152, so x = (152 - 32) / 2 = 60; height 112 gives y = 40, so the place
    // is measured from the window's own corner, not offset by 10 and 20.
    EXPECT_EQ(p.x, 60);
    EXPECT_EQ(p.y, 40);
    // Odd remainders and windows smaller than the icon truncate towards zero.
    p = PreviewIconPosition(0, 0, 32, 9, 32, 32);
    // Width 33 gives (33 - 32) / 2 = 0.5, cut to 0; height 10 gives (10 - 32) / 2 = -11.
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, -11);
}

TEST(LaunchOptions, PackagePathIgnoresCaseAndTheLastOneWins) {
    LaunchSwitches s = ParseLaunchSwitches({"C:\\a\\one.zpf", "-x", "/tmp/Two.Tmp"});
    ASSERT_TRUE(s.packagePath);
    // Both the ".zpf" and the ".Tmp" argument qualify, and the later one is kept.
    EXPECT_EQ(*s.packagePath, "/tmp/Two.Tmp");
    EXPECT_FALSE(ParseLaunchSwitches({"zpf", "notes.txt"}).packagePath);
    // The test looks for the text anywhere in the argument.
    EXPECT_EQ(*ParseLaunchSwitches({"my.zpfolder/x"}).packagePath, "my.zpfolder/x");
}

TEST(LaunchOptions, FolderSwitchesReplaceMarksAndKeepAtMost255Characters) {
    LaunchSwitches s = ParseLaunchSwitches({"-zpfpathC:_$_Program_$_Files", "-Dllplug_$_ins"});
    // Each "_$_" becomes a single space.
    EXPECT_EQ(*s.packageDir, "C: Program Files");
    EXPECT_EQ(*s.pluginDll, "plug ins");

    std::string longDir(300, 'd');
    s = ParseLaunchSwitches({"-ZPFPATH" + longDir, "-DLL" + longDir});
    EXPECT_EQ(s.packageDir->size(), 255u);
    EXPECT_EQ(s.pluginDll->size(), 255u);
    // The cut comes first: a mark straddling the limit is not a mark.
    s = ParseLaunchSwitches({"-DLL" + std::string(253, 'd') + "_$_"});
    // "-DLL" plus 256 characters is cut to 255, leaving "_$" at positions 253 and 254, which no
    // longer forms a mark.
    EXPECT_EQ(s.pluginDll->substr(253), "_$");

    s = ParseLaunchSwitches({"-ZPFPATH"});
    ASSERT_TRUE(s.packageDir);
    // A switch with nothing after it still sets an empty value, which differs from an absent one.
    EXPECT_EQ(*s.packageDir, "");
}

TEST(LaunchOptions, VariablePresetsCompanionAndParentSwitches) {
    // The character right after -VS is the index and the rest is the value, which is why "-VSTART"
    // splits as shown. The -VE digit builds the companion title and -VH sets the parent title; for
    // both the later switch wins.
    LaunchSwitches s = ParseLaunchSwitches({"-VS2hello", "-vsxword", "-VS", "-VSTART", "-ve3",
                                            "-VE5", "-VHFirst", "-vhParent Title", "-scrpreview"});
    ASSERT_EQ(s.presets.size(), 4u);
    EXPECT_EQ(s.presets[0].index, 2);
    EXPECT_EQ(s.presets[0].value, "hello");
    EXPECT_EQ(s.presets[1].index, 0);  // a letter reads as 0
    EXPECT_EQ(s.presets[1].value, "word");
    EXPECT_EQ(s.presets[2].index, 0);
    EXPECT_EQ(s.presets[2].value, "");
    EXPECT_EQ(s.presets[3].index, 0);  // leading characters decide: "-VS" + "T" + "ART"
    EXPECT_EQ(s.presets[3].value, "ART");
    EXPECT_EQ(*s.companionTitle, "KESH_ZEZED5");  // the later one wins
    EXPECT_EQ(*s.parentTitle, "Parent Title");
    EXPECT_FALSE(s.scrPreview);  // only the exact upper-case spelling counts
    EXPECT_TRUE(ParseLaunchSwitches({"-SCRPREVIEW"}).scrPreview);
    EXPECT_FALSE(ParseLaunchSwitches({"x.zpf"}).companionTitle);
}

TEST(LaunchOptions, ScreenSaverBehaviourAndPreviewPackage) {
    EXPECT_TRUE(IsScreenSaverRun("z.Scr", {}));
    EXPECT_TRUE(IsScreenSaverRun("vezozadore", {"a.zpf", "-SCRPREVIEW"}));
    // Without a ".scr" name, only the upper-case switch marks a saver run.
    EXPECT_FALSE(IsScreenSaverRun("vezozadore", {"-scrpreview"}));

    EXPECT_TRUE(IsPreviewPackage("C:\\Temp\\preview.tmp"));
    EXPECT_TRUE(IsPreviewPackage("/tmp/preview.tmp"));
    EXPECT_TRUE(IsPreviewPackage("preview.tmp"));
    // The file part must be exactly "preview.tmp" after the last slash of either kind; any change
    // of case or an extra extension fails.
    EXPECT_FALSE(IsPreviewPackage("/tmp/Preview.tmp"));
    EXPECT_FALSE(IsPreviewPackage("/tmp/preview.tmp.zpf"));
    EXPECT_FALSE(IsPreviewPackage(""));
}

TEST(LaunchOptions, ASaverDaemonsWindowMakesARunWhoseInputTheDaemonWatches) {
    struct Case {
        std::vector<std::string> args;
        std::optional<uint64_t> window;
    };
    // Decimal and hex with 0x or 0X are read; zero, a bare "0x", mixed text, 0x1ffffffff (which
    // needs 33 bits), a decimal too big for 64 bits and an upper-case switch give no window.
    const Case cases[] = {
        {{"-window-id", "0x2a00007"}, 0x2a00007},
        {{"z.zpf", "-window-id", "44040199"}, 44040199},
        {{"-window-id", "0X1F"}, 0x1F},
        {{"-window-id"}, std::nullopt},
        {{"-window-id", "0"}, std::nullopt},
        {{"-window-id", "0x"}, std::nullopt},
        {{"-window-id", "12ab"}, std::nullopt},
        {{"-window-id", "0x1ffffffff"}, std::nullopt},
        {{"-window-id", "99999999999999999999999"}, std::nullopt},
        {{"-WINDOW-ID", "5"}, std::nullopt},
    };
    for (const Case& c : cases) {
        // For the row with no value the trace shows the switch itself.
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(SaverHostWindow(c.args), c.window);
    }
    // A ".scr" given a window runs (no arguments would mean configure), and
    // leaves the input to the daemon.
    std::vector<std::string> hosted = {"-window-id", "0x400001"};
    EntryDecision d = DecideEntry("/opt/pal.scr", hosted);
    EXPECT_EQ(d.saverMode, SaverMode::Run);
    EXPECT_FALSE(d.title);
    // A window id turns even a configure argument into a run.
    EXPECT_EQ(DecideEntry("/opt/pal.scr", {"/c", "-window-id", "7"}).saverMode, SaverMode::Run);
    EXPECT_FALSE(IsScreenSaverRun("/opt/pal.scr", hosted));
    EXPECT_FALSE(IsScreenSaverRun("vezozadore", {"-SCRPREVIEW", "-window-id", "7"}));
}

TEST(LaunchOptions, OnlyASecondStartOfANamedCharacterHandsOverToTheRunningCopy) {
    struct Case {
        const char* name;
        const char* exe;
        std::vector<std::string> args;
        const char* title;
        bool namesItself;
        bool handsOver;
    };
    const Case cases[] = {
        {"program", "/opt/pal", {}, "Pal", true, true},
        {"package file", "vezozadore", {"/home/u/pal.zpf"}, "Pal", true, true},
        {"unnamed package", "vezozadore", {"/home/u/x.zpf"}, "Screen Zuna Viewer", false, false},
        {"blank title", "/opt/pal", {}, "", true, false},
        {"companion", "vezozadore", {"pal.zpf", "-ve0"}, "KESH_ZEZED0", true, false},
        {"saver run", "/opt/pal.scr", {"/s"}, "Pal", true, false},
        {"saver configure", "/opt/PAL.SCR", {}, "Pal", true, false},
        {"daemon's window", "/opt/pal", {"-window-id", "0x2a00007"}, "Pal", true, false},
        {"saver tried out", "/opt/pal", {"-SCRPREVIEW"}, "Pal", true, false},
        {"authoring preview", "vezozadore", {"/tmp/preview.tmp"}, "Pal", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HandsOverToRunningCopy(c.exe, c.args, c.title, c.namesItself), c.handsOver)
            << c.name;
}

TEST(LaunchOptions, CompanionLineIsReadBackByTheSecondCopy) {
    std::string line = CompanionArguments("/home/u/My Chars/cat.zpf", 2, "Cat & Dog");
    // The path and the parent title are quoted, so spaces and "&" survive the split below.
    EXPECT_EQ(line, "\"/home/u/My Chars/cat.zpf\" -ve2 -vh\"Cat & Dog\"");

    LaunchSwitches s = ParseLaunchSwitches(SplitArguments(line));
    EXPECT_EQ(*s.packagePath, "/home/u/My Chars/cat.zpf");
    EXPECT_EQ(*s.companionTitle, "KESH_ZEZED2");
    EXPECT_EQ(*s.parentTitle, "Cat & Dog");
    // The companion title is KESH_ZEZED followed by the -ve number.
    EXPECT_TRUE(IsCompanionTitle(*s.companionTitle));

    EXPECT_EQ(CompanionArguments("a.zpf", 255, "T"), "\"a.zpf\" -ve255 -vh\"T\"");
}

TEST(LaunchOptions, SplitArgumentsFollowsQuotesAndBlanks) {
    using V = std::vector<std::string>;
    // Blanks include tabs; quotes group text, are dropped, may sit inside a word, make "" one
    // empty argument, and an unclosed quote runs to the end.
    EXPECT_EQ(SplitArguments(""), V{});
    EXPECT_EQ(SplitArguments("  a  b\tc "), (V{"a", "b", "c"}));
    EXPECT_EQ(SplitArguments("\"a b\" c"), (V{"a b", "c"}));
    EXPECT_EQ(SplitArguments("-vh\"x y\"z"), (V{"-vhx yz"}));
    EXPECT_EQ(SplitArguments("\"\""), (V{""}));
    EXPECT_EQ(SplitArguments("\"open end"), (V{"open end"}));
}

TEST(LaunchOptions, CloseMessagesGoToCompanionsOrToTheParent) {
    std::vector<std::string> all = CloseMessageTargets("Cat", "ignored");
    // A character that is not a companion targets all nine companion titles, 0 to 8, and ignores
    // the parent title.
    ASSERT_EQ(all.size(), 9u);
    EXPECT_EQ(all.front(), "KESH_ZEZED0");
    EXPECT_EQ(all.back(), "KESH_ZEZED8");

    EXPECT_EQ(CloseMessageTargets("KESH_ZEZED3", "Cat"), std::vector<std::string>{"Cat"});
    // A companion targets only its parent, and none when the parent title is empty.
    EXPECT_TRUE(CloseMessageTargets("KESH_ZEZED3", "").empty());
    // The companion test is case-sensitive and needs the full prefix.
    EXPECT_FALSE(IsCompanionTitle("kesh_zezed3"));
    EXPECT_FALSE(IsCompanionTitle("KESH_ZEZE"));
}

}  // namespace
}  // namespace vz
