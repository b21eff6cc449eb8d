// The runner: structured flow, parameter slots and the nesting bound. Flow
// cases mark each branch with a Move By of its own size, so where the
// character ends up tells which actions ran.
#include <gtest/gtest.h>

#include "CharacterFixture.h"

namespace vz::test {
namespace {

TZPFExeAction Move(int32_t dx) {
    return Act(3, Params().Int(dx).Int(0).Done());
}
TZPFExeAction If(const std::string& c) {
    return Act(27, Params().Text(c).Done());
}
TZPFExeAction While(const std::string& c) {
    return Act(30, Params().Text(c).Done());
}
const TZPFExeAction Else = Act(28), EndIf = Act(29), EndWhile = Act(31), Stop = Act(39),
                    Break = Act(40);

struct FlowCase {
    const char* name;
    TZPFActionList actions;
    int32_t left;
};

class FlowTest : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowTest, RunsTheExpectedActions) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle);
    AddScript(rig.Package(), 1, "start", GetParam().actions, 2);
    rig.Package().NextScriptId = 2;
    // A runaway loop fails instead of hanging.
    TfmZuna& z = rig.Start([](TfmZuna& w) { w.Runner().LimitActions(10000); });
    EXPECT_EQ(z.Stage().Left(), GetParam().left);
    EXPECT_TRUE(rig.log.With("error").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Flow, FlowTest,
    ::testing::Values(
        FlowCase{"IfTrueRunsThenBranch", {If("1=1"), Move(1), Else, Move(2), EndIf, Move(4)}, 5},
        FlowCase{"IfFalseRunsElseBranch", {If("1=2"), Move(1), Else, Move(2), EndIf, Move(4)}, 6},
        FlowCase{"FalseIfSkipsNestedBlock",
                 {If("1=2"), If("1=1"), Move(1), Else, Move(2), EndIf, Else, Move(4), EndIf,
                  Move(8)},
                 12},
        FlowCase{"TrueIfWithNestedElse",
                 {If("1=1"), If("1=2"), Move(1), Else, Move(2), EndIf, Else, Move(4), EndIf,
                  Move(8)},
                 10},
        FlowCase{"WhileRunsUntilFalse",
                 {While("<%CURRENT_LEFT%> < 30"), Move(10), EndWhile, Move(1)}, 31},
        FlowCase{"FalseWhileSkipsNestedLoop",
                 {While("1=2"), While("1=1"), Move(1), EndWhile, Move(2), EndWhile, Move(4)}, 4},
        FlowCase{"BreakLeavesLoop",
                 {While("1=1"), Move(5), If("<%CURRENT_LEFT%> >= 15"), Break, EndIf, EndWhile,
                  Move(100)},
                 115},
        // The inner loop's entry must not stay behind: the outer End While
        // returns to the outer While, which ends the loop at 303.
        FlowCase{"BreakInInnerLoopKeepsOuterLoop",
                 {While("<%CURRENT_LEFT%> < 300"), While("1=1"), Move(1), Break, EndWhile, Move(100),
                  EndWhile, Move(1000)},
                 1303},
        FlowCase{"StopEndsTheRun", {Move(1), Stop, Move(2)}, 1},
        FlowCase{"UnmatchedClosersDoNothing", {EndWhile, EndIf, Else, Move(1)}, 1},
        FlowCase{"FalseIfWithoutEndIfSkipsToEnd", {If("1=2"), Move(1), Move(2)}, 0},
        FlowCase{"BadConditionIsFalse", {If("1 +"), Move(1), Else, Move(2), EndIf}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunScriptTest, StopInACalledScriptEndsOnlyThatRun) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle);
    AddScript(rig.Package(), 1, "outer", {Move(1), Act(20, Params().Int(2).Done()), Move(4)}, 2);
    AddScript(rig.Package(), 2, "inner", {Move(2), Stop, Move(8)});
    rig.Package().NextScriptId = 3;
    TfmZuna& z = rig.Start();
    EXPECT_EQ(z.Stage().Left(), 7);
}

TEST(CloseTest, FailingCloseScriptStillCloses) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle);
    // Calls itself until the nesting bound ends it with an error.
    AddScript(rig.Package(), 1, "bye", {Act(20, Params().Int(1).Done())}, 1);
    rig.Package().NextScriptId = 2;
    TfmZuna& z = rig.Start();
    z.MenuClose();
    EXPECT_TRUE(z.Closed());
    EXPECT_EQ(rig.log.With("error").size(), 1u);
    EXPECT_EQ(rig.log.lines.back(), "exit");
    EXPECT_TRUE(rig.Sim().Clock().QuitRequested());
}

class SlotsTest : public ::testing::Test {
protected:
    SlotsTest() {
        AddAnimation(rig.Package(), "Idle", kKindIdle);
        AddVariable(rig.Package(), 7, "COUNT", int32_t(42));
        AddVariable(rig.Package(), 8, "WORD", std::string("hello"));
        rig.Package().NextVariableId = 9;
    }
    CharacterRig rig;
};

TEST_F(SlotsTest, DecodesEveryKindOfItem) {
    TfmZuna& z = rig.Start();
    ActionSlots p = z.Runner().DecodeSlots(
        Params().Int(-5).Text("abc", 2).Byte(200, 22).VarRef(8, 14).Text("n=<%COUNT%>", 15).Done());
    EXPECT_EQ(p.Int(1), -5);
    EXPECT_EQ(p.Text(2), "abc");
    EXPECT_EQ(p.Int(3), 200);
    EXPECT_EQ(p.VarPos(4), 1);  // second package variable
    EXPECT_EQ(p.Text(5), "n=42");

    ActionSlots f = z.Runner().DecodeSlots(Params().Text("COUNT+8", 16).Int(7, 65535).VarRef(99).Done());
    EXPECT_EQ(f.Int(1), 50);
    EXPECT_EQ(f.Int(2), 42);
    EXPECT_EQ(f.VarPos(3), -1);
}

TEST_F(SlotsTest, ItemsWithoutValueStillTakeTheirSlot) {
    TfmZuna& z = rig.Start();
    // A missing variable in a value item, and a tag that carries nothing.
    ActionSlots p = z.Runner().DecodeSlots(Params().Int(1234, 65535).Tag(3).Int(9).Done());
    EXPECT_TRUE(p.IsEmpty(1));
    EXPECT_TRUE(p.IsEmpty(2));
    EXPECT_EQ(p.Int(3), 9);
    EXPECT_EQ(p.Text(1), "");
    EXPECT_EQ(p.Int(1), 0);
}

TEST_F(SlotsTest, ExtraAndTruncatedItemsAreHarmless) {
    TfmZuna& z = rig.Start();
    ActionSlots six = z.Runner().DecodeSlots(Params().Int(1).Int(2).Int(3).Int(4).Int(5).Int(6).Done());
    EXPECT_EQ(six.Int(5), 5);
    EXPECT_EQ(six.Int(6), 0);
    Bytes cut = Params().Int(1).Int(2).Done();
    cut.resize(cut.size() - 2);
    ActionSlots p = z.Runner().DecodeSlots(cut);
    EXPECT_EQ(p.Int(1), 1);
    EXPECT_TRUE(p.IsEmpty(2));
}

TEST(NestingTest, SelfStartingScriptsEndAtTheBoundAndTheProgramGoesOn) {
    CharacterRig rig;
    TZunaEvent& idle = AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    // Every move raises slot 11, whose script moves again.
    AddScript(rig.Package(), 1, "again", {Move(1)});
    rig.Package().NextScriptId = 2;
    idle.Slots[11] = 1;
    TfmZuna& z = rig.Start();
    z.Runner().RunEvent([&] { z.Stage().MoveTo(10, 10); });
    ASSERT_EQ(rig.log.With("error").size(), 1u);
    EXPECT_EQ(rig.Sim().Dialogs().History().size(), 1u);
    EXPECT_EQ(z.Stage().Left(), 10 + kMaxScriptNesting);
    // Later events still run.
    z.Runner().RunEvent([&] { z.Stage().Player().StepFrame(); });
    EXPECT_TRUE(z.Stage().Player().Running());
}

TEST(LimitTest, MaxActionsStopsAScriptThatNeverEnds) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle);
    AddScript(rig.Package(), 1, "spin", {While("1=1"), Act(82), EndWhile}, 2);
    rig.Package().NextScriptId = 2;
    TfmZuna& z = rig.Start([](TfmZuna& w) { w.Runner().LimitActions(500); });
    EXPECT_TRUE(z.Runner().Halted());
    EXPECT_EQ(z.Runner().ActionCount(), 501u);
    ASSERT_EQ(rig.log.With("error").size(), 1u);
    EXPECT_NE(rig.log.With("error")[0].find("500"), std::string::npos);
}

}  // namespace
}  // namespace vz::test
