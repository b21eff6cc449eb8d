// The character window on the simulated desktop: slot and trigger order,
// placement and stick rules, edge slots, dragging, holding, the balloon's
// countdown and what plays next when an animation ends.
#include <gtest/gtest.h>

#include "CharacterFixture.h"

namespace vz::test {
namespace {

using Lines = std::vector<std::string>;

// Mode is copied as given. In the play list tests below, mode 0 plays the items in their order and
// mode 1 plays them in a random order.
TPlayList MakePlayList(const std::string& name, uint8_t mode, std::vector<std::string> items) {
    TPlayList list;
    list.Name = name;
    list.Mode = mode;
    list.Items = std::move(items);
    return list;
}

// An empty script per slot, so that raising a slot shows in the log.
void WatchSlots(TZPF& zpf, TZunaEvent& a, std::initializer_list<int> slots) {
    // Each slot takes the next id from NextScriptId, so ids follow the order of the list. A test
    // that first sets NextScriptId to 1 and passes {0, 1, 5} gets s1, s2 and s3, which is what its
    // expected log spells out.
    for (int n : slots) {
        int32_t id = zpf.NextScriptId++;
        AddScript(zpf, id, "slot", {Act(82)});
        a.Slots[size_t(n)] = id;
    }
}

// Builds a 9-byte parameter block with p1 little-endian at offsets 5..8 and bytes 0..4 left zero.
// For example, 7 gives b[5] = 7 and zeros after it, and -5 is written as its two's-complement
// bytes.
Bytes OneParam(int32_t p1) {
    Bytes b(9, 0);
    for (int i = 0; i < 4; ++i) b[5 + size_t(i)] = uint8_t(uint32_t(p1) >> (8 * i));
    return b;
}

// Two 9-byte blocks side by side: p1 at offsets 5..8 and p2 at 14..17, each little-endian, laid
// out as OneParam does.
Bytes TwoParams(int32_t p1, int32_t p2) {
    Bytes b(18, 0);
    for (int i = 0; i < 4; ++i) {
        b[5 + size_t(i)] = uint8_t(uint32_t(p1) >> (8 * i));
        b[14 + size_t(i)] = uint8_t(uint32_t(p2) >> (8 * i));
    }
    return b;
}

// Expected order: slot 0 once when Wave starts, slot 5 once per pass (three passes), slot 1 once
// at the end, and only then Idle. 200 ms is enough for all three passes to finish.
TEST(CharacterSlotsTest, RepeatCountGivesPassesThenOneEnd) {
    CharacterRig rig;
    rig.Package().NextScriptId = 1;
    TZunaEvent& a = AddAnimation(rig.Package(), "Wave", kKindStart, 2, 3);
    WatchSlots(rig.Package(), a, {0, 1, 5});
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    rig.Start();
    rig.Advance(200);
    // Slot scripts were given ids 1, 2, 3 for slots 0, 1, 5.
    EXPECT_EQ(rig.log.With("slot"),
              (Lines{"slot 0 s1", "slot 5 s3", "slot 5 s3", "slot 5 s3", "slot 1 s2"}));
    EXPECT_EQ(rig.log.With("anim"), (Lines{"anim Wave", "anim Idle"}));
}

// With a count of 0 the animation keeps looping, so slot 5 fires many times in a second and the
// end slot 1 never fires.
TEST(CharacterSlotsTest, RepeatCountZeroNeverEnds) {
    CharacterRig rig;
    TZunaEvent& a = AddAnimation(rig.Package(), "Idle", kKindIdle, 2, 0);
    WatchSlots(rig.Package(), a, {1, 5});
    rig.Start();
    rig.Advance(1000);
    EXPECT_GT(rig.log.With("slot 5").size(), 10u);
    EXPECT_TRUE(rig.log.With("slot 1").empty());
}

// Scripts 10 and 11 are given fixed ids. NextScriptId is then set to 12, so the watched slot 2
// gets s12.
TEST(CharacterSlotsTest, EveryFrameRaisesItsScriptThenSlotTwoThenTriggerThree) {
    CharacterRig rig;
    TZPF& zpf = rig.Package();
    zpf.NextScriptId = 1;
    TZunaEvent& a = AddAnimation(zpf, "Idle", kKindIdle, 1, 0);
    AddScript(zpf, 10, "frame", {Act(82)});
    AddScript(zpf, 11, "every frame", {Act(82)}, 3);
    zpf.NextScriptId = 12;
    a.Frames[0].ScriptId = 10;
    WatchSlots(zpf, a, {2});
    rig.Start();
    // Clearing the log after Start leaves only the lines of the single 10 ms step. These show the
    // order within one frame: slot 2, then trigger 3, then the frame's own script.
    rig.log.lines.clear();
    rig.Advance(10);
    EXPECT_EQ(rig.log.lines, (Lines{"slot 2 s12", "trigger 3 s11", "frame 0"}));
}

// The animation is 40 x 30 on the 1024 x 768 screen with a work area bottom of 728. (984, 738)
// puts the right side at 1024 and the bottom at 768. (-41, 100) is one pixel past the left edge.
// (500, 699) puts the bottom at 729, just below the work area.
TEST(CharacterMoveTest, EdgeSlotsInOrderThenMoved) {
    CharacterRig rig;
    rig.Package().NextScriptId = 1;
    TZunaEvent& a = AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 40, 30);
    WatchSlots(rig.Package(), a, {4, 6, 7, 8, 9, 10, 11});
    TfmZuna& z = rig.Start();
    struct Case {
        Point to;
        Lines slots;
    };
    // Slot ids: 4->s1, 6->s2, 7->s3, 8->s4, 9->s5, 10->s6, 11->s7.
    const Case cases[] = {
        {{100, 0}, {"slot 7 s3", "slot 11 s7"}},
        {{100, 0}, {}},  // no move, no slot
        {{984, 738}, {"slot 6 s2", "slot 8 s4", "slot 9 s5", "slot 11 s7"}},
        {{-41, 100}, {"slot 10 s6", "slot 4 s1", "slot 11 s7"}},
        {{500, 699}, {"slot 6 s2", "slot 11 s7"}},
    };
    // The log is cleared per case, so each case sees only the slots of its own move. Slot 11 comes
    // last after every real move. Left must equal the target, so touching an edge never clamps the
    // move.
    for (const Case& c : cases) {
        rig.log.lines.clear();
        z.Stage().MoveTo(c.to.x, c.to.y);
        EXPECT_EQ(rig.log.With("slot"), c.slots) << c.to.x << "," << c.to.y;
        EXPECT_EQ(z.Stage().Left(), c.to.x);
    }
}

// Worked values for the cases, with a 40 x 30 animation: rule 1 centres to ((1024-40)/2,
// (768-30)/2) = (492, 369). Rule 3 with -5 gives 1024-40-5 = 979. Rules 5 and 6 sit on the work
// area (728-30 = 698), rules 9 and 10 on the screen bottom (768-30 = 738). Rule 20 adds -8 to 698,
// giving 690. Rule 14 with only one parameter, and the unknown rule 99, leave the start point
// (300, 200).
struct PlacementCase {
    int32_t rule;
    Bytes params;
    Point at;
};

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

// The window is first moved to (300, 200), so rules that keep the current place can be checked.
// The PlayAnimation call must then leave it at the case's point.
TEST_P(PlacementTest, StartPosition) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 40, 30);
    TZunaEvent& a = AddAnimation(rig.Package(), "Placed", 5, 1, 0, GetParam().rule, 40, 30);
    a.PlacementParams = GetParam().params;
    TfmZuna& z = rig.Start();
    z.Stage().MoveTo(300, 200);
    z.Stage().PlayAnimation(0, 0, 1);
    EXPECT_EQ(Point({z.Stage().Left(), z.Stage().Top()}), GetParam().at);
}

// Screen 1024 x 768, work area bottom 728, animation 40 x 30, from (300, 200).
INSTANTIATE_TEST_SUITE_P(
    Rules, PlacementTest,
    ::testing::Values(PlacementCase{1, {}, {492, 369}}, PlacementCase{2, OneParam(7), {7, 0}},
                      PlacementCase{2, TwoParams(7, 8), {0, 0}},
                      PlacementCase{3, OneParam(-5), {979, 0}},
                      PlacementCase{5, {}, {0, 698}}, PlacementCase{6, {}, {984, 698}},
                      PlacementCase{7, {}, {300, 200}}, PlacementCase{9, {}, {0, 738}},
                      PlacementCase{10, {}, {984, 738}},
                      PlacementCase{14, TwoParams(100, 120), {100, 120}},
                      PlacementCase{14, OneParam(100), {300, 200}},
                      PlacementCase{19, {}, {300, 698}},
                      PlacementCase{20, TwoParams(50, -8), {50, 690}},
                      PlacementCase{27, OneParam(33), {-40, 33}},
                      PlacementCase{29, {}, {-40, 698}}, PlacementCase{30, {}, {1024, 698}},
                      PlacementCase{99, {}, {300, 200}}));

TEST(PlacementRandomTest, RandomRulesStayInRange) {
    // The rig takes a fixed argument, and the loop plays the animation 20 times. Rule 27 always
    // puts the left side at -40, one width off the left edge. The random height must stay within
    // the screen's 0..767.
    CharacterRig rig(7);
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 40, 30);
    TZunaEvent& a = AddAnimation(rig.Package(), "Edge", 5, 1, 0, 27, 40, 30);
    a.PlacementParams = OneParam(0);  // 0 picks a random height
    TfmZuna& z = rig.Start();
    for (int i = 0; i < 20; ++i) {
        z.Stage().PlayAnimation(0, 0, 1);
        EXPECT_EQ(z.Stage().Left(), -40);
        EXPECT_GE(z.Stage().Top(), 0);
        EXPECT_LT(z.Stage().Top(), 768);
    }
}

// Rule 13 with (25, 3) sticks to the top of the foreground window: (100+25, 200-30+3) = (125,
// 173). After the window moves to top 300 this becomes (25, 273). With no window it is (25,
// 728-30+3) = (25, 701) on the work area bottom.
TEST(StickTest, TopOfActiveWindowAndFallbackToWorkArea) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 40, 30);
    TZunaEvent& a = AddAnimation(rig.Package(), "Sit", 5, 1, 0, 13, 40, 30);
    a.PlacementParams = TwoParams(25, 3);
    TfmZuna& z = rig.Start();
    WindowId other = rig.Sim().Desktop().AddWindow(
        {.title = "Editor", .rect = {100, 200, 500, 600}, .visible = true});
    rig.Sim().Desktop().SetForeground(other);
    z.Stage().PlayAnimation(0, 0, 1);
    EXPECT_EQ(Point({z.Stage().Left(), z.Stage().Top()}), Point({125, 173}));
    // The window moves: the character follows at the next tick.
    rig.Sim().Desktop().UpdateWindow(
        {.id = other, .title = "Editor", .rect = {0, 300, 400, 700}, .visible = true});
    // One 100 ms step is enough for the next tick to read the window's new rectangle again.
    rig.Advance(100);
    EXPECT_EQ(Point({z.Stage().Left(), z.Stage().Top()}), Point({25, 273}));
    // No active window: the bottom of the work area.
    rig.Sim().Desktop().RemoveWindow(other);
    rig.Advance(100);
    EXPECT_EQ(Point({z.Stage().Left(), z.Stage().Top()}), Point({25, 728 - 30 + 3}));
}

// Another character of the same program is never the window to stick to or
// the active window scripts see; neither is the character itself.
TEST(StickTest, ThePlayersOwnCharactersAreNeverTheActiveWindow) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 40, 30);
    TZunaEvent& a = AddAnimation(rig.Package(), "Sit", 5, 1, 0, 13, 40, 30);
    a.PlacementParams = TwoParams(25, 3);
    TfmZuna& z = rig.Start();
    WindowId editor = rig.Sim().Desktop().AddWindow(
        {.title = "Editor", .rect = {100, 200, 500, 600}, .visible = true});
    // This second character is built on the same platform and shared state with an empty package.
    // It takes the foreground, yet placement must still use Editor, the foreground window just
    // before it.
    TfmZuna other(rig.Sim().Get(), std::make_unique<TZPF>(), rig.State());
    other.Stage().Window().Resize(50, 50);
    other.Stage().Window().Show();
    other.Stage().Window().BringToFront();
    ASSERT_EQ(rig.Sim().Desktop().Foreground(), other.Stage().Window().Id());
    z.Stage().PlayAnimation(0, 0, 1);
    EXPECT_EQ(Point({z.Stage().Left(), z.Stage().Top()}), Point({125, 173}));

    z.Stage().Window().BringToFront();
    ASSERT_EQ(rig.Sim().Desktop().Foreground(), z.Stage().Window().Id());
    // Even with this character itself in front, the script variable must report the Editor
    // window's id.
    TZunaVariable* active = z.Package().VariableByName("ACTIVE_WINDOW_ID");
    ASSERT_TRUE(active);
    EXPECT_EQ(active->AsInteger(), int32_t(editor));
}

// Rule 31 keeps x = 150 from the move and sits on the top edge: 200 - 30 = 170. Once the window is
// gone, slot 4 must fire once per tick, three times in 300 ms.
TEST(StickTest, LostWindowRaisesSlotFourEveryTick) {
    CharacterRig rig;
    rig.Package().NextScriptId = 1;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 40, 30);
    TZunaEvent& a = AddAnimation(rig.Package(), "Ride", 5, 1, 0, 31, 40, 30);
    WatchSlots(rig.Package(), a, {4});
    TfmZuna& z = rig.Start();
    WindowId other = rig.Sim().Desktop().AddWindow(
        {.title = "Editor", .rect = {100, 200, 500, 600}, .visible = true});
    rig.Sim().Desktop().SetForeground(other);
    z.Stage().MoveTo(150, 50);
    z.Stage().PlayAnimation(0, 0, 1);
    // Rule 31 keeps the horizontal offset it found and sits on the top edge.
    EXPECT_EQ(Point({z.Stage().Left(), z.Stage().Top()}), Point({150, 170}));
    rig.Sim().Desktop().RemoveWindow(other);
    rig.log.lines.clear();
    rig.Advance(300);
    EXPECT_EQ(rig.log.With("slot 4").size(), 3u);
}

class DragTest : public ::testing::Test {
protected:
    // Slots 3, 12, 13 and 14 get s1 to s4, and the click script sits at id 20 on trigger 6.
    // Options[1] switches dragging on or off. The window starts at (100, 100) and the log is
    // cleared, so only the test's own mouse events show.
    void Start(bool dragAllowed) {
        rig.Package().NextScriptId = 1;
        TZunaEvent& a = AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 40, 30);
        WatchSlots(rig.Package(), a, {3, 12, 13, 14});
        AddScript(rig.Package(), 20, "click", {Act(82)}, 6);
        rig.Package().NextScriptId = 21;
        rig.Package().Options[1] = dragAllowed ? 1 : 0;
        rig.Start().Stage().MoveTo(100, 100);
        rig.log.lines.clear();
    }
    CharacterRig rig;
};

TEST_F(DragTest, DragStartsOnceMovesAndEnds) {
    Start(true);
    auto& d = rig.Sim().Desktop();
    // The press lands at offset (10, 5) inside the window. At release the window is at the cursor
    // minus that offset: (130-10, 125-5) = (120, 120).
    d.Press({110, 105}, MouseButton::Left);
    d.MoveCursor({120, 105});
    d.MoveCursor({130, 125});
    d.Release({130, 125}, MouseButton::Left);
    // Slot 3 fires on press, slot 12 only at the first move (the second move raises nothing new),
    // and slot 13 on release.
    EXPECT_EQ(rig.log.With("slot"),
              (Lines{"slot 3 s1", "slot 12 s2", "slot 13 s3"}));
    EXPECT_EQ(rig.log.With("trigger"), (Lines{"trigger 6 s20"}));
    EXPECT_EQ(Point({rig.Zuna().Stage().Left(), rig.Zuna().Stage().Top()}), Point({120, 120}));
}

// Without the option the moves raise nothing and the window stays put. The press slot and the
// click trigger still fire.
TEST_F(DragTest, NoDragWithoutTheOptionButClicksStillCount) {
    Start(false);
    auto& d = rig.Sim().Desktop();
    d.Press({110, 105}, MouseButton::Left);
    d.MoveCursor({150, 150});
    d.Release({150, 150}, MouseButton::Left);
    EXPECT_EQ(rig.log.With("slot"), (Lines{"slot 3 s1"}));
    EXPECT_EQ(rig.log.With("trigger"), (Lines{"trigger 6 s20"}));
    EXPECT_EQ(rig.Zuna().Stage().Left(), 100);
}

TEST_F(DragTest, NoDragAfterDoubleClickUntilRelease) {
    Start(true);
    auto& d = rig.Sim().Desktop();
    d.MoveCursor({110, 105});
    d.DoubleClick({110, 105}, MouseButton::Left);
    EXPECT_EQ(rig.log.With("slot 14").size(), 1u);
    // The button goes down for the second click and stays down.
    rig.Zuna().Stage().OnDoubleClick({MouseButton::Left, kLeftHeld, {10, 5}, {110, 105}});
    MouseEvent held{MouseButton::None, kLeftHeld, {10, 5}, {150, 150}};
    rig.Zuna().Stage().OnMouseMove(held);
    EXPECT_EQ(rig.Zuna().Stage().Left(), 100);
    EXPECT_TRUE(rig.log.With("slot 12").empty());
}

// While the display is held, MoveTo leaves Left unchanged, yet slot 11 still fires once per call.
// Release applies only the last target (30, 40), and the trace index taken before it lets the test
// count exactly one move event.
TEST(HoldTest, MovesAreRememberedAndAppliedOnceOnRelease) {
    CharacterRig rig;
    rig.Package().NextScriptId = 1;
    TZunaEvent& a = AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 40, 30);
    WatchSlots(rig.Package(), a, {11});
    TfmZuna& z = rig.Start();
    z.Stage().HoldDisplay();
    z.Stage().MoveTo(10, 20);
    z.Stage().MoveTo(30, 40);
    EXPECT_EQ(z.Stage().Left(), 0);
    EXPECT_EQ(rig.log.With("slot 11").size(), 2u);
    auto& trace = rig.Sim().Trace();
    size_t before = trace.Lines().size();
    z.Stage().ReleaseDisplay();
    EXPECT_EQ(Point({z.Stage().Left(), z.Stage().Top()}), Point({30, 40}));
    int moves = 0;
    for (size_t i = before; i < trace.Lines().size(); ++i)
        moves += trace.Lines()[i].find("\"ev\":\"move\"") != std::string::npos;
    EXPECT_EQ(moves, 1);
}

// Releasing with no remembered move must not move the window anywhere.
TEST(HoldTest, ReleaseWithoutMovesKeepsThePlace) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 40, 30);
    TfmZuna& z = rig.Start();
    z.Stage().MoveTo(200, 300);
    z.Stage().HoldDisplay();
    z.Stage().ReleaseDisplay();
    EXPECT_EQ(Point({z.Stage().Left(), z.Stage().Top()}), Point({200, 300}));
}

// Records what the voice asks of its balloon. MoveBy shifts the recorded point, so the test can
// see the balloon follow the character.
class FakeBalloon : public ICharacterBalloon {
public:
    void Show(const std::string& text, int32_t x, int32_t y) override {
        visible = true, shown = text, at = {x, y};
    }
    void Hide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    void MoveBy(int32_t dx, int32_t dy) override { at.x += dx, at.y += dy; }
    void SetStayOnTop(bool) override {}
    void Reshape() override {}
    bool visible = false;
    std::string shown;
    Point at;
};

TEST(BalloonTest, CountdownHidesAtTheTickAfterItsDuration) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0, 18, 40, 30);
    TfmZuna& z = rig.Start();
    // The unique_ptr handed to Voice owns the balloon. The raw pointer stays usable for as long as
    // z keeps it.
    auto* balloon = new FakeBalloon;
    z.Voice().SetBalloon(std::unique_ptr<ICharacterBalloon>(balloon));
    // For a countdown of n, the balloon stays visible through n ticks and hides on tick n+1. A
    // countdown of 0 hides on the very first tick, and -1 never hides.
    for (int32_t ticks : {0, 3}) {
        balloon->Show("hi", 0, 0);
        z.Voice().SetCountdown(ticks);
        for (int32_t i = 0; i < ticks; ++i) z.Stage().Tick();
        EXPECT_TRUE(balloon->visible) << ticks;
        z.Stage().Tick();
        EXPECT_FALSE(balloon->visible) << ticks;
    }
    balloon->Show("stay", 0, 0);
    z.Voice().SetCountdown(-1);
    for (int i = 0; i < 50; ++i) z.Stage().Tick();
    EXPECT_TRUE(balloon->visible);
    // The balloon follows the character.
    z.Stage().MoveTo(50, 60);
    EXPECT_EQ(balloon->at, Point({50, 60}));
}

// The list is queued as "tour" but stored as "Tour", so list names match in any case. Pending
// animations are cleared first, so only the list's items play before the idle animation takes
// over.
TEST(PlayListTest, QueuedAnimationsPlayInOrderThenIdle) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    for (const char* n : {"A", "B", "C"}) AddAnimation(rig.Package(), n, 5, 2, 1);
    rig.Package().PlayLists.push_back(MakePlayList("Tour", 0, {"A", "B", "C"}));
    TfmZuna& z = rig.Start();
    rig.log.lines.clear();
    z.Stage().PendingAnimations().clear();
    z.Runner().QueuePlayList("tour");
    rig.Advance(200);
    EXPECT_EQ(rig.log.With("anim"), (Lines{"anim A", "anim B", "anim C", "anim Idle"}));
}

TEST(PlayListTest, RandomModeQueuesEveryItemOnce) {
    CharacterRig rig(99);
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) {
        names.push_back("N" + std::to_string(i));
        AddAnimation(rig.Package(), names.back(), 5, 1, 1);
    }
    rig.Package().PlayLists.push_back(MakePlayList("Mix", 1, names));
    TfmZuna& z = rig.Start();
    rig.log.lines.clear();
    z.Runner().QueuePlayList("MIX");
    // 500 ms leaves time for all eight one-frame items. Sorting and then checking that std::unique
    // finds no adjacent duplicates proves that each of the eight names played exactly once.
    rig.Advance(500);
    Lines played = rig.log.With("anim N");
    ASSERT_EQ(played.size(), 8u);
    Lines sorted = played;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
}

// "<<RANDOM:Walk>>" picks one item of the list "walk", whatever its case. "<RANDOM FROM SAME
// EVENT>" must also land on a Walk animation, right after one has played.
TEST(PlayByNameTest, RandomForms) {
    CharacterRig rig(3);
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    AddAnimation(rig.Package(), "Walk1", 7, 1, 0);
    AddAnimation(rig.Package(), "Walk2", 7, 1, 0);
    AddAnimation(rig.Package(), "<RANDOM FROM ALL EVENT>", 9, 1, 0);
    rig.Package().PlayLists.push_back(MakePlayList("walk", 0, {"Walk1", "Walk2"}));
    // A list naming its own random form must not recurse without end.
    rig.Package().PlayLists.push_back(MakePlayList("loop", 0, {"<<RANDOM:LOOP>>"}));
    TfmZuna& z = rig.Start();
    for (int i = 0; i < 10; ++i) {
        rig.log.lines.clear();
        z.Runner().PlayByName("<<RANDOM:Walk>>");
        ASSERT_EQ(rig.log.With("anim").size(), 1u);
        EXPECT_EQ(rig.log.With("anim")[0].rfind("anim Walk", 0), 0u);
        rig.log.lines.clear();
        z.Runner().PlayByName("<RANDOM FROM SAME EVENT>");
        EXPECT_EQ(rig.log.With("anim")[0].rfind("anim Walk", 0), 0u);
    }
    rig.log.lines.clear();
    // An animation that really has this name, compared in any case, wins over the random form it
    // spells.
    z.Runner().PlayByName("<random from all event>");  // a name that exists plays itself
    EXPECT_EQ(rig.log.With("anim"), (Lines{"anim <RANDOM FROM ALL EVENT>"}));
    // The list "loop" names its own random form, so playing it must stop with EScriptNesting.
    EXPECT_THROW(z.Runner().PlayByName("<<RANDOM:loop>>"), EScriptNesting);
}

// With nothing to play at the end of this call, the player must stop and the window must stay
// where MoveTo put it.
TEST(AnimationEndTest, NoCandidateStopsAndKeepsThePlace) {
    CharacterRig rig;
    AddAnimation(rig.Package(), "Idle", kKindIdle, 1, 0);
    TfmZuna& z = rig.Start();
    z.Stage().MoveTo(70, 80);
    z.Stage().PlayAnimation(2, 0, -1);  // no closing animation
    EXPECT_FALSE(z.Stage().Player().Running());
    EXPECT_EQ(Point({z.Stage().Left(), z.Stage().Top()}), Point({70, 80}));
}

}  // namespace
}  // namespace vz::test
