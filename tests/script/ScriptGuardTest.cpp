// The guard against scripts that hold the program: when the question comes,
// what Stop and Wait do, and which scripts are never asked about. The
// simulated clock makes the budget exact: only Wait and nested loops move it.
#include <gtest/gtest.h>

#include <filesystem>

#include "CharacterFixture.h"

namespace vz::test {
namespace {

TZPFExeAction Move(int32_t dx) {
    return Act(3, Params().Int(dx).Int(0).Done());
}
TZPFExeAction Wait(int32_t tenths) {
    return Act(4, Params().Int(tenths).Done());
}
TZPFExeAction RunScript(int32_t id) {
    return Act(20, Params().Int(id).Done());
}
TZPFExeAction While(const std::string& c) {
    return Act(30, Params().Text(c).Done());
}
const TZPFExeAction EndWhile = Act(31);

// A character whose scripts are fired one by one as events, each at a
// known virtual time, with the answers the user gives in turn.
struct GuardRig : ::testing::Test {
    CharacterRig rig;
    std::vector<ScriptAnswer> answers;
    size_t asked = 0;
    std::vector<int64_t> askedAt;

    GuardRig() { AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0); }
    void Script(int32_t id, TZPFActionList actions) {
        AddScript(rig.Package(), id, "s" + std::to_string(id), std::move(actions));
        rig.Package().NextScriptId = std::max(rig.Package().NextScriptId, id + 1);
    }
    TfmZuna& Start() {
        rig.Sim().Dialogs().AnswerScript = [this] {
            askedAt.push_back(rig.Sim().Clock().NowMs());
            return asked < answers.size() ? answers[asked++] : ScriptAnswer::Wait;
        };
        return rig.Start();
    }
    // Fires the script as an event; returns the virtual time it took.
    int64_t Fire(int32_t id) {
        int64_t start = rig.Sim().Clock().NowMs();
        rig.Zuna().Runner().RunEvent(
            [&] { rig.Zuna().Runner().FireScript(id, ScriptSender{}, "", ""); });
        return rig.Sim().Clock().NowMs() - start;
    }
};

TEST_F(GuardRig, StopEndsALoopWithWaitAndTheCharacterGoesOn) {
    // The loop sits in a called script: Stop unwinds the caller too, as an
    // error would, and the next event runs as usual.
    Script(1, {Move(1), RunScript(2), Move(1000)});
    Script(2, {While("1=1"), Wait(1), EndWhile});
    Script(3, {Move(10)});
    answers = {ScriptAnswer::Stop};
    TfmZuna& z = Start();
    int64_t left = z.Stage().Left();
    EXPECT_EQ(Fire(1), kScriptHoldBudgetMs + 1);
    ASSERT_EQ(rig.Sim().Dialogs().ScriptQuestions().size(), 1u);
    EXPECT_EQ(rig.Sim().Dialogs().ScriptQuestions()[0], rig.Zuna().Package().Title);
    EXPECT_EQ(z.Stage().Left(), left + 1);
    ASSERT_EQ(rig.log.With("error").size(), 1u);
    EXPECT_NE(rig.log.With("error")[0].find("did not respond"), std::string::npos);
    // The user chose to stop: no error box on top of that.
    EXPECT_TRUE(rig.Sim().Dialogs().History().empty());

    EXPECT_EQ(Fire(3), 0);
    EXPECT_EQ(z.Stage().Left(), left + 11);
    EXPECT_EQ(rig.log.With("error").size(), 1u);
}

TEST_F(GuardRig, AFrameScriptStoppedEndsAsAFrameErrorDoes) {
    // The frame clock runs it: the animation stops, as on any error of a
    // frame step, and the character still answers events.
    rig.Package().Animations.clear();
    TZunaEvent& idle = AddAnimation(rig.Package(), "Idle", kKindIdle, 2, 0);
    idle.Frames[1].ScriptId = 1;
    Script(1, {While("1=1"), Wait(1), EndWhile});
    Script(2, {Move(10)});
    answers = {ScriptAnswer::Stop};
    TfmZuna& z = Start();
    rig.Advance(kScriptHoldBudgetMs + 1000);
    EXPECT_EQ(rig.Sim().Dialogs().ScriptQuestions().size(), 1u);
    EXPECT_EQ(rig.log.With("error").size(), 1u);
    EXPECT_FALSE(z.Stage().Player().Running());
    int64_t left = z.Stage().Left();
    Fire(2);
    EXPECT_EQ(z.Stage().Left(), left + 10);
    EXPECT_TRUE(rig.Sim().Dialogs().History().empty());
}

TEST_F(GuardRig, WaitGivesAnotherFullPeriod) {
    Script(1, {While("1=1"), Wait(3), EndWhile});
    answers = {ScriptAnswer::Wait, ScriptAnswer::Wait, ScriptAnswer::Stop};
    Start();
    int64_t start = rig.Sim().Clock().NowMs();
    // Each question comes once more than the budget has passed since the
    // start or the last answer.
    EXPECT_EQ(Fire(1), 3 * (kScriptHoldBudgetMs + 1));
    ASSERT_EQ(askedAt.size(), 3u);
    for (size_t i = 0; i < askedAt.size(); ++i)
        EXPECT_EQ(askedAt[i] - start, int64_t(i + 1) * (kScriptHoldBudgetMs + 1)) << i;
}

TEST_F(GuardRig, OneLongWaitIsAskedAboutAndCanBeStopped) {
    Script(1, {Wait(600), Move(1)});
    answers = {ScriptAnswer::Stop};
    TfmZuna& z = Start();
    int64_t left = z.Stage().Left();
    EXPECT_EQ(Fire(1), kScriptHoldBudgetMs + 1);
    EXPECT_EQ(z.Stage().Left(), left);
    answers = {ScriptAnswer::Wait};
    asked = 0;
    EXPECT_EQ(Fire(1), 60000);
    EXPECT_EQ(z.Stage().Left(), left + 1);
}

TEST_F(GuardRig, ScriptsThatReturnWithinTheBudgetAreNeverAsked) {
    struct Case {
        const char* what;
        TZPFActionList actions;
        size_t questions;
    };
    const int32_t budgetTenths = int32_t(kScriptHoldBudgetMs / 100);
    TZPFActionList shortWaits;
    for (int32_t i = 0; i < budgetTenths; ++i) shortWaits.push_back(Wait(1));
    TZPFActionList oneOver = shortWaits;
    oneOver.push_back(Wait(1));
    std::vector<Case> cases = {
        {"many short waits, the whole budget", shortWaits, 0},
        {"the whole budget, then one more action", {Wait(budgetTenths), Move(1)}, 0},
        {"past the budget", oneOver, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) Script(int32_t(i + 1), cases[i].actions);
    Start();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        size_t before = rig.Sim().Dialogs().ScriptQuestions().size();
        Fire(int32_t(i + 1));
        EXPECT_EQ(rig.Sim().Dialogs().ScriptQuestions().size() - before, cases[i].questions);
    }
    // Each event starts its own budget: many such scripts in a row are fine.
    size_t before = rig.Sim().Dialogs().ScriptQuestions().size();
    for (int k = 0; k < 5; ++k) Fire(1);
    EXPECT_EQ(rig.Sim().Dialogs().ScriptQuestions().size(), before);
}

TEST_F(GuardRig, TimeInANestedLoopDoesNotCount) {
    // Four seconds of Wait, a transfer that keeps the loop turning for three,
    // four more of Wait: never more than the budget at a stretch.
    std::filesystem::create_directories(rig.Sim().Folders().TempFolder());
    sim::SimHttpRoute slow;
    slow.chunks = {"x"};
    slow.delayMs = 3000;
    rig.Sim().Http().AddRoute("http://slow/*", slow);
    const int32_t most = int32_t(kScriptHoldBudgetMs / 100) - 10;
    Script(1, {Wait(most),
               Act(103, Params().Text("http://slow/a").Int(0).Int(0).Text("{temp}\\a.txt").Done()),
               Wait(most), Move(1)});
    TfmZuna& z = Start();
    int64_t left = z.Stage().Left();
    EXPECT_GE(Fire(1), 2 * int64_t(most) * 100 + 3000);
    EXPECT_TRUE(rig.Sim().Dialogs().ScriptQuestions().empty());
    EXPECT_EQ(z.Stage().Left(), left + 1);
}

}  // namespace
}  // namespace vz::test
