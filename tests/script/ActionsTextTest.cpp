// Text, variable, array and persistent-variable actions, run through the
// character window's runner on the simulated desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "data/TextRules.h"
#include "platform/sim/SimSettingsStore.h"
#include "script/ActionsTextGroups.h"
#include "script/CharacterSpeech.h"

namespace vz {
namespace {

using test::Act;
using test::Params;

// Tags of parameter items.
constexpr int32_t kTemplate = 15;
// Tag for a formula item, which reaches the action already turned into its number.
constexpr int32_t kFormula = 16;
// Tag that, together with a variable id, makes the item read that variable's value, as in the
// "value of variable" case.
constexpr int32_t kValueOf = 65535;

// Variable ids of the fixture's package.
constexpr int32_t kN = 1;  // integer N
// The three ids are given by hand, and NextVariableId is set past them below.
constexpr int32_t kT = 2;  // text T
constexpr int32_t kU = 3;  // text U

// A character whose package has the variables N, T and U and the scripts a
// test adds.
struct TextRig {
    test::CharacterRig rig;

    TextRig() {
        test::AddAnimation(rig.Package(), "Idle", 0, 1, 0);
        test::AddVariable(rig.Package(), kN, "N", int32_t(0));
        test::AddVariable(rig.Package(), kT, "T", std::string());
        test::AddVariable(rig.Package(), kU, "U", std::string());
        // Set to 4 so that a variable created later cannot take one of the ids 1 to 3.
        rig.Package().NextVariableId = 4;
    }

    int32_t AddScript(std::vector<TZPFExeAction> actions, int32_t trigger = -1) {
        // Ids are given in order starting from 1 in a fresh rig, which the second rig in the
        // random test relies on when it runs script 1.
        return rig.AddNextScript(std::move(actions), trigger);
    }

    TfmZuna& Start() {
        // The character speech is installed before the character starts, as in the speech tests.
        return rig.Start([](TfmZuna& z) { InstallCharacterSpeech(z); });
    }
    // Runs a script as an event does: an error ends it and is shown.
    void RunScript(int32_t id) { rig.RunScript(id); }
    std::string Var(const std::string& name) {
        TZunaVariable* v = rig.Zuna().Package().VariableByName(name);
        return v ? v->AsText() : "<none>";
    }
    // The texts of all dialogs shown so far, in the order they appeared.
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& shown : rig.Sim().Dialogs().History()) out.push_back(shown.text);
        return out;
    }
};

// TextRig is a plain struct, so the random test can build a second, independent rig next to the
// fixture's.
struct TextActions : ::testing::Test, TextRig {};

// Set Number Variable N := formula; Set Text Variable T := template.
TZPFExeAction SetN(const std::string& formula) {
    return Act(22, Params().VarRef(kN).Text(formula).Done());
}
TZPFExeAction SetT(int32_t var, const std::string& text) {
    return Act(21, Params().VarRef(var).Text(text).Done());
}
TZPFExeAction If(const std::string& condition) {
    return Act(27, Params().Text(condition).Done());
}
TZPFExeAction While(const std::string& c) {
    return Act(30, Params().Text(c).Done());
}

TEST_F(TextActions, TextFunctionsStoreIntoTheirTargetVariable) {
    struct Case {
        const char* what;
        TZPFExeAction action;
        std::string expected;
    };
    // The byte between the space and z lies outside a to z, so both case changes must leave it as
    // it is.
    const std::string upper = "abc \xe4z";
    // Positions count from 1: "abcdef" from 2 for 3 gives "bcd". Find gives the position of the
    // first text in the second, or 0 when it is absent, so "b" in "abc" gives 2. Compare gives 1
    // when the first value is greater, 2 when it is less and 0 when equal, and "10" against "9" is
    // less because texts compare as texts.
    const std::vector<Case> cases = {
        {"middle", Act(41, Params().Text("abcdef").Int(2).Int(3).VarRef(kT).Done()), "bcd"},
        {"middle from 0", Act(41, Params().Text("abc").Int(0).Int(2).VarRef(kT).Done()), "ab"},
        {"middle past end", Act(41, Params().Text("abc").Int(4).Int(1).VarRef(kT).Done()), ""},
        {"middle long", Act(41, Params().Text("abc").Int(2).Int(99).VarRef(kT).Done()), "bc"},
        {"middle negative", Act(41, Params().Text("abc").Int(1).Int(-1).VarRef(kT).Done()), ""},
        {"left", Act(42, Params().Text("abc").Int(2).VarRef(kT).Done()), "ab"},
        {"left long", Act(42, Params().Text("abc").Int(9).VarRef(kT).Done()), "abc"},
        {"right", Act(43, Params().Text("abcdef").Int(2).VarRef(kT).Done()), "ef"},
        {"right long", Act(43, Params().Text("abc").Int(9).VarRef(kT).Done()), "abc"},
        {"right none", Act(43, Params().Text("abc").Int(0).VarRef(kT).Done()), ""},
        {"find", Act(44, Params().Text("b").Text("abc").VarRef(kT).Done()), "2"},
        {"find absent", Act(44, Params().Text("abc").Text("b").VarRef(kT).Done()), "0"},
        {"find empty", Act(44, Params().Text("").Text("abc").VarRef(kT).Done()), "0"},
        {"length", Act(65, Params().Text("hello").VarRef(kT).Done()), "5"},
        {"compare greater", Act(69, Params().Int(10).Int(9).VarRef(kT).Done()), "1"},
        {"compare less", Act(69, Params().Int(-3).Int(4).VarRef(kT).Done()), "2"},
        {"compare texts", Act(69, Params().Text("x").Text("x").VarRef(kT).Done()), "0"},
        // Texts compare as texts, even when they hold digits.
        {"compare digit texts", Act(69, Params().Text("10").Text("9").VarRef(kT).Done()), "2"},
        {"compare mixed", Act(69, Params().Int(10).Text("9").VarRef(kT).Done()), "1"},
        {"compare empty", Act(69, Params().Tag(3).Int(0).VarRef(kT).Done()), "0"},
        // Only a to z change case.
        {"upper", Act(106, Params().Text(upper).VarRef(kT).Done()), "ABC \xe4Z"},
        {"lower", Act(107, Params().Text("ABC \xc4Z").VarRef(kT).Done()), "abc \xc4z"},
        {"value of variable", Act(65, Params().Int(kU, kValueOf).VarRef(kT).Done()), "4"},
    };
    std::vector<int32_t> ids;
    // Each case first sets T to "unset", so every expected value, "" included, shows that the
    // action really wrote T.
    for (const Case& c : cases) ids.push_back(AddScript({SetT(kT, "unset"), c.action}));
    // U is filled with "four" before the cases run, so the "value of variable" case measures 4
    // characters.
    int32_t fillU = AddScript({SetT(kU, "four")});
    Start();
    RunScript(fillU);
    for (size_t i = 0; i < cases.size(); ++i) {
        RunScript(ids[i]);
        EXPECT_EQ(Var("T"), cases[i].expected) << cases[i].what;
    }
    // None of the cases may show a dialog.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(TextActions, MissingTargetVariableDoesNothingAtAll) {
    // The formula is malformed: its message would show if it were evaluated.
    int32_t id = AddScript({
        Act(22, Params().VarRef(99).Text("1+*").Done()),
        Act(21, Params().VarRef(99).Text("x").Done()),
        Act(41, Params().Text("abc").Int(1).Int(1).VarRef(99).Done()),
        Act(114, Params().VarRef(kT).VarRef(99).Done()),
        Act(90, Params().Int(5).VarRef(99).Done()),
    });
    // Variable 99 does not exist. The test expects the actions that target it to skip all their
    // work, including the malformed formula, so no message is shown and no var line is logged.
    Start();
    RunScript(id);
    EXPECT_TRUE(Messages().empty());
    EXPECT_TRUE(rig.log.With("var").empty());
}

// 2*(3+4) = 14, so U becomes "14" and T "14 and 14". The formula-tagged "N+1" arrives as 15, and N
// is set to it.
TEST_F(TextActions, SettingVariablesExpandsAndEvaluates) {
    int32_t id = AddScript({
        SetN("2*(3+4)"),
        // Template-tagged texts arrive expanded and are expanded once more.
        SetT(kU, "<%N%>"),
        Act(21, Params().VarRef(kT).Text("'<%U%>' and <%N%>", kTemplate).Done()),
        // A formula-tagged item arrives as its number, which evaluates to itself.
        Act(22, Params().VarRef(kN).Text("N+1", kFormula).Done()),
    });
    // N is set to 5 first, so the 0 seen afterwards can only come from the failed formula.
    int32_t bad = AddScript({SetN("5"), SetN("1+*")});
    Start();
    RunScript(id);
    EXPECT_EQ(Var("U"), "14");
    EXPECT_EQ(Var("T"), "14 and 14");
    EXPECT_EQ(Var("N"), "15");
    // A formula error shows its message with the formula as given, stores 0
    // and the script goes on.
    RunScript(bad);
    EXPECT_EQ(Var("N"), "0");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Error prosessing formula :\r1+*"}));
    // The log's last entry for N shows that the 0 was really stored.
    EXPECT_EQ(rig.log.With("var N").back(), "var N=0");
}

// "-42" converts to the integer -42. The test expects the decimal text "4.5" to give "0" in T.
TEST_F(TextActions, NumberConversionsAndTheirErrors) {
    int32_t ok = AddScript({
        SetT(kU, "-42"),
        Act(115, Params().VarRef(kU).VarRef(kN).Done()),
        SetT(kU, "4.5"),
        Act(114, Params().VarRef(kU).VarRef(kT).Done()),
    });
    // "1-2" holds only digits and minus signs but is no integer, so the conversion ends the run
    // before T is set.
    int32_t malformed = AddScript({
        SetT(kU, "1-2"),
        Act(115, Params().VarRef(kU).VarRef(kN).Done()),
        SetT(kT, "not reached"),
    });
    Start();
    RunScript(ok);
    EXPECT_EQ(Var("N"), "-42");
    EXPECT_EQ(Var("T"), "0");
    // A text of digits and minus signs that is no integer ends the run.
    RunScript(malformed);
    EXPECT_EQ(Var("T"), "0");
    // The failed conversion shows exactly one message.
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(TextActions, RandomNumbersComeFromTheSeededGenerator) {
    std::vector<TZPFExeAction> actions;
    for (int i = 0; i < 20; ++i) {
        // A draw with 6 is expected to give values from 0 to 5. Each one is appended to T as a
        // single digit, which makes 20 characters.
        actions.push_back(Act(90, Params().Int(6).VarRef(kN).Done()));
        actions.push_back(SetT(kT, "<%T%><%N%>"));
    }
    // A draw with 1 can only give 0.
    actions.push_back(Act(90, Params().Int(1).VarRef(kU).Done()));
    int32_t id = AddScript(actions);
    Start();
    RunScript(id);
    std::string draws = Var("T");
    ASSERT_EQ(draws.size(), 20u);
    EXPECT_EQ(draws.find_first_not_of("012345"), std::string::npos);
    EXPECT_NE(draws.find_first_not_of(draws[0]), std::string::npos);  // not all alike
    EXPECT_EQ(Var("U"), "0");

    // The same seed draws the same numbers.
    TextRig again;
    // The second rig's first script gets id 1. It runs the same actions with the same seed and
    // must draw the same sequence.
    again.AddScript(actions);
    again.Start();
    again.RunScript(1);
    EXPECT_EQ(again.Var("T"), draws);
}

TEST_F(TextActions, FlowWithVariablesLoopsBreaksAndStops) {
    int32_t inner = AddScript({SetT(kU, "inner"), Act(39), SetT(kU, "after stop")});
    // N counts 1, 2, 3. The first two passes take the Else branch and append "x", and N = 3 breaks
    // the loop, leaving T "xx". The inner script's stop ends only that script, so the outer one
    // goes on to append " then outer".
    int32_t outer = AddScript({
        SetN("0"),
        While("<%N%> < 10"),
        SetN("N+1"),
        If("<%N%> = 3"),
        Act(40),  // Break
        Act(28),  // Else
        SetT(kT, "<%T%>x"),
        Act(29),
        Act(31),
        Act(82, Params().Text("a note").Done()),
        Act(20, Params().Int(inner).Done()),
        SetT(kU, "<%U%> then outer"),
    });
    Start();
    RunScript(outer);
    EXPECT_EQ(Var("N"), "3");
    EXPECT_EQ(Var("T"), "xx");
    EXPECT_EQ(Var("U"), "inner then outer");
}

TEST_F(TextActions, RunScriptKeepsTheSenderAndClearsTheNames) {
    int32_t called = AddScript({SetT(kT, "called")});
    int32_t caller = AddScript({Act(20, Params().Int(called).Done())});
    TfmZuna& z = Start();
    ScriptSender menu{SenderKind::MenuItem, 3, ""};
    // Fired directly with a menu-item sender and form and control names, so the test can see what
    // the called script changes.
    z.Runner().FireScript(caller, menu, "Button1", "FORM1");
    EXPECT_EQ(Var("T"), "called");
    EXPECT_EQ(z.Runner().Sender().Kind, SenderKind::MenuItem);
    EXPECT_EQ(z.Runner().Sender().Tag, 3);
    // The called run leaves the sender kind and tag as they were but leaves the form and control
    // names empty.
    EXPECT_EQ(z.Runner().SenderForm(), "");
    EXPECT_EQ(z.Runner().SenderControl(), "");
}

TEST_F(TextActions, ArraysByNameKindAndIndex) {
    // "nums", "NUMS" and "Nums" reach the same array, so the name lookup ignores case. 6*7 = 42 is
    // stored at index 2 and read back into N.
    int32_t id = AddScript({
        Act(84, Params().Text("nums").Int(3).Done()),
        Act(86, Params().Text("NUMS").Int(2).Text("6*7").Done()),
        Act(85, Params().Text("Nums").Int(2).VarRef(kN).Done()),
        // Fresh items read 0; an index equal to the count does nothing.
        Act(85, Params().Text("nums").Int(0).VarRef(kT).Done()),
        Act(85, Params().Text("nums").Int(3).VarRef(kU).Done()),
        Act(86, Params().Text("nums").Int(-1).Text("1").Done()),
        // Number items on a text array, and the other way round, do nothing.
        Act(87, Params().Text("words").Int(2).Done()),
        Act(86, Params().Text("words").Int(0).Text("5").Done()),
        Act(88, Params().Text("nums").Int(0).VarRef(kU).Done()),
        Act(89, Params().Text("words").Int(1).Text("n is <%N%>").Done()),
        Act(88, Params().Text("words").Int(1).VarRef(kT).Done()),
        Act(88, Params().Text("missing").Int(0).VarRef(kT).Done()),
    });
    // A second array of the same name replaces the first for every look-up.
    int32_t twice = AddScript({
        Act(84, Params().Text("nums").Int(1).Done()),
        Act(85, Params().Text("nums").Int(2).VarRef(kN).Done()),
        Act(86, Params().Text("nums").Int(0).Text("9").Done()),
        Act(85, Params().Text("nums").Int(0).VarRef(kN).Done()),
    });
    // U stays "" because index 3, which equals the count, and the read of a number array into text
    // both do nothing. The lookup of the missing array leaves T as "n is 42".
    Start();
    RunScript(id);
    EXPECT_EQ(Var("N"), "42");
    EXPECT_EQ(Var("T"), "n is 42");
    EXPECT_EQ(Var("U"), "");
    // The new one-item "nums" replaces the old one: reading index 2 now does nothing, so N keeps
    // 42 until the 9 written at index 0 is read back.
    RunScript(twice);
    EXPECT_EQ(Var("N"), "9");
}

TEST_F(TextActions, ArrayCountsAreUnsigned16BitAndNamesDoNotPileUp) {
    std::vector<TZPFExeAction> actions = {
        Act(84, Params().Text("big").Int(-1).Done()),
        Act(86, Params().Text("big").Int(65534).Text("7").Done()),
        Act(85, Params().Text("big").Int(65534).VarRef(kN).Done()),
    };
    // Making the same array on every pass keeps one array, not thousands.
    for (int i = 0; i < 100; ++i)
        actions.push_back(Act(87, Params().Text("again").Int(100).Done()));
    int32_t id = AddScript(actions);
    TfmZuna& z = Start();
    RunScript(id);
    EXPECT_EQ(Var("N"), "7");
    // "big" and "again" are the only arrays, even though "again" was made 100 times.
    EXPECT_EQ(z.Runner().Arrays().size(), 2u);
}

// A start below 1 counts as 1, so -5 with 2 gives "ab". A start past the end or a count of 0 gives
// "". A count of 2^40 is cut to what is left of the text.
TEST(TextCopy, ClassicCopyRules) {
    EXPECT_EQ(CopyText("abc", -5, 2), "ab");
    EXPECT_EQ(CopyText("abc", 3, 1), "c");
    EXPECT_EQ(CopyText("abc", 4, 1), "");
    EXPECT_EQ(CopyText("abc", 2, 0), "");
    EXPECT_EQ(CopyText("", 1, 1), "");
    EXPECT_EQ(CopyText("abc", 1, int64_t(1) << 40), "abc");
}

// --- persistent variables

class FailingStore : public ISettingsStore {
public:
    // Every method throws ESettingsError, so each save, load or forget meets a failing store.
    bool KeyExists(const std::string&) override { throw ESettingsError("gone"); }
    std::optional<SettingValue> ReadValue(const std::string&, const std::string&) override {
        throw ESettingsError("gone");
    }
    void WriteValue(const std::string&, const std::string&, const SettingValue&) override {
        throw ESettingsError("gone");
    }
    bool DeleteValue(const std::string&, const std::string&) override {
        throw ESettingsError("gone");
    }
};

// The key is the fixed prefix followed by the application title. N is saved as an integer and T as
// a text.
TEST_F(TextActions, SavedVariablesLiveUnderTheApplicationTitle) {
    int32_t save = AddScript({SetN("42"), SetT(kT, "hello"), Act(24, Params().VarRef(kN).Done()),
                              Act(24, Params().VarRef(kT).Done())});
    int32_t load =
        AddScript({SetN("0"), SetT(kT, ""), Act(25, Params().VarRef(kN).Done()),
                   Act(25, Params().VarRef(kT).Done()), Act(25, Params().VarRef(kU).Done())});
    int32_t forget = AddScript({Act(26, Params().VarRef(kN).Done())});
    Start();
    rig.Sim().Application().SetTitle("Bimble");
    RunScript(save);
    const std::string key = "SOFTWARE\\Screen Zuna Design\\Bimble";
    EXPECT_EQ(rig.settings.ReadValue(key, "N"), SettingValue(int32_t(42)));
    EXPECT_EQ(rig.settings.ReadValue(key, "T"), SettingValue(std::string("hello")));

    RunScript(load);
    EXPECT_EQ(Var("N"), "42");
    EXPECT_EQ(Var("T"), "hello");
    // U was never saved, so its load keeps the default.
    EXPECT_EQ(Var("U"), "");  // never saved: the default

    RunScript(forget);
    EXPECT_FALSE(rig.settings.ReadValue(key, "N").has_value());
    RunScript(load);
    EXPECT_EQ(Var("N"), "0");
    EXPECT_TRUE(Messages().empty());

    // A store that fails reports it; Load then stores the default.
    FailingStore failing;
    // With the failing store, the two saves show two write errors and the three loads show three
    // read errors. N stays 0 because a failed load stores the default.
    rig.Sim().SetSettings(&failing);
    RunScript(save);
    RunScript(load);
    EXPECT_EQ(Var("N"), "0");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Error writing registry", "Error writing registry",
                                        "Error reading registry", "Error reading registry",
                                        "Error reading registry"}));
    // The fixture's own store is put back, so the local failing store is not left installed when
    // the test returns.
    rig.Sim().SetSettings(&rig.settings);
}

TEST(SavedVariables, ALaterRunLoadsWhatAnEarlierRunSaved) {
    test::TempDir dir;
    // Both runs share one settings file, so the second run can only find 7 if the first one wrote
    // it there.
    const std::string file = dir / "settings.json";
    {
        // The store outlives the character, which writes its settings to the end.
        sim::SimSettingsStore store(file);
        TextRig first;
        int32_t save = first.AddScript({SetN("7"), Act(24, Params().VarRef(kN).Done())});
        first.Start();
        first.rig.Sim().SetSettings(&store);
        first.RunScript(save);
    }
    // A fresh store on the same file, and a fresh character, read back what the first run left.
    sim::SimSettingsStore store(file);
    TextRig later;
    int32_t load = later.AddScript({Act(25, Params().VarRef(kN).Done())});
    later.Start();
    later.rig.Sim().SetSettings(&store);
    later.RunScript(load);
    EXPECT_EQ(later.Var("N"), "7");
}

}  // namespace
}  // namespace vz
