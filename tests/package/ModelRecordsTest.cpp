// The package model's records: what the loader makes of each record, and
// that the writer is its exact inverse.
#include <gtest/gtest.h>

#include "ModelDescribe.h"
#include "ModelFixture.h"
#include "package/ScriptSearch.h"
#include "package/SystemVariables.h"

using namespace vz;
using namespace vz::test;

namespace {

constexpr int16_t kLayouts[] = {kLayoutInline, kLayoutScripts, kLayoutAlpha, kLayoutIds};

// Builds a 120 by 90 animation. Slot ids are copied only up to the shorter of the given list and
// the fixed Slots array, so extra ids are dropped and the remaining slots keep TZunaEvent's
// defaults. An id of -1 marks a slot with no script, as the slot tests below read it.
TZunaEvent Animation(const std::string& name, std::vector<int32_t> slots = {}) {
    TZunaEvent a;
    a.Name = name;
    a.Width = 120;
    a.Height = 90;
    for (size_t k = 0; k < slots.size() && k < a.Slots.size(); ++k) a.Slots[k] = slots[k];
    return a;
}

TZunaFrame DocumentFrame(const std::string& document) {
    TZunaFrame f;
    f.Kind = kFrameDocument;
    f.Document = document;
    return f;
}

// The package owns the variable through Variables, while UserVariables holds a plain pointer to
// the same object. v.get() is taken before v is moved, because a moved-from unique_ptr is empty.
// The returned pointer stays valid while the entry stays in Variables, since moving a unique_ptr
// does not move the object it points to.
TZunaVariable* AddVariable(TZPF& zpf, int32_t id, const std::string& name, uint8_t kind,
                           ZunaValue value) {
    auto v = std::make_unique<TZunaVariable>();
    v->Id = id;
    v->Name = name;
    v->ValueKind = kind;
    v->Value = std::move(value);
    zpf.UserVariables.push_back(v.get());
    zpf.Variables.push_back(std::move(v));
    return zpf.Variables.back().get();
}

// A package using every record, with no frame images.
void FillSample(TZPF& zpf) {
    // Eleven option bytes. Option() reads true only for a byte equal to 1, as
    // OptionBytesAreTrueOnlyWhenOne checks.
    zpf.Options = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
    zpf.TextTable = {"&Hide", "&Mute", "Stay on &Top"};
    AddVariable(zpf, 1, "VISITS", kValueInteger, int32_t{7});
    AddVariable(zpf, 2, "GREETING", kValueText, std::string("Hello \xe9t\xe9"));
    // A variable holding no value (std::monostate), with a kind given as a bare number rather than
    // a named constant, so both have to pass through the writer and loader unchanged.
    AddVariable(zpf, 3, "ODD", 9, std::monostate{});
    // One past the highest id used above.
    zpf.NextVariableId = 4;
    AddScript(zpf, 1, "Start", {Action(2, "Show Text", 1, {15, 0, 0, 0, 'h', 'i', 0})}, 2);
    AddScript(zpf, 2, "Turn", {Action(12, "Mirror")});
    AddScript(zpf, 3, "Calls turn", {CallScript(2)});
    // Stored and Description are set after AddScript, so the round trip also covers these fields.
    zpf.Scripts[0]->Stored[0] = 5;
    zpf.Scripts[0]->Description = "says hi";

    // Slot 0 runs script 1, slot 1 holds -1 (no script), and slot 2 runs script 3. Script 3 calls
    // script 2 with its Mirror action (code 12), which is why the round-trip test expects the
    // loader to mark this animation as mirroring.
    TZunaEvent idle = Animation("Idle", {1, -1, 3});
    idle.Stored16[0] = 70;
    idle.Kind = kKindIdle;
    idle.Subkind = 3;
    idle.Text = "stored";
    idle.RepeatCount = 4;
    idle.PlacementRule = 20;
    idle.PlacementParams = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The frame's sound entry names ding.wav without an index. The loader resolves it to the
    // package sound of that name, index 0 below, which the round-trip test writes into its
    // expectation.
    TZunaFrame doc = DocumentFrame("http://example.org/");
    doc.ScriptId = 1;
    TZunaSound ref;
    ref.Name = "ding.wav";
    ref.PlayMode = 2;
    doc.Sounds.push_back(ref);
    idle.Frames.push_back(doc);
    // Kind 7 is not a document frame, so its content travels only as the raw OtherContent bytes.
    TZunaFrame other;
    other.Kind = 7;
    other.OtherContent = {9, 8, 7};
    idle.Frames.push_back(other);
    zpf.Animations.push_back(idle);
    zpf.Animations.push_back(Animation("Close"));
    zpf.Animations.back().Kind = kKindClose;
    // Ids follow list order, 1 and 2, and NextAnimationId is one past the last.
    for (size_t i = 0; i < zpf.Animations.size(); ++i)
        zpf.Animations[i].Id = static_cast<int32_t>(i + 1);
    zpf.NextAnimationId = 3;

    TZunaSound ding;
    ding.Name = "ding.wav";
    ding.Content = {'R', 'I', 'F', 'F'};
    zpf.Sounds.push_back(ding);

    TZunaMenu about;
    about.Caption = "About me";
    about.Flags = 1;
    about.TransparentColor = 0x00ff00;
    about.ScriptId = 1;
    about.Image = {'B', 'M'};
    about.Extension = {1, 2};
    about.Stored[1] = 2;
    zpf.Menus.push_back(about);
    // A submenu refers to its parent by caption, not by index.
    TZunaMenu sub;
    sub.Caption = "Sub";
    sub.ParentCaption = "About me";
    zpf.Menus.push_back(sub);

    TPlayList list;
    list.Name = "Walks";
    list.Text2 = "second";
    list.Mode = 1;
    list.Value = 300;
    list.Items = {"Idle", "Close"};
    zpf.PlayLists.push_back(list);

    auto form = std::make_unique<TZunaForm>();
    form->Id = 1;
    form->Name = "SSCONFIG";
    form->Definition = {1, 2, 3};
    zpf.Forms.push_back(std::move(form));
    zpf.NextFormId = 2;
}

}  // namespace

// Round-trips the sample in each layout that stores scripts as records, then compares model
// descriptions. Values the loader derives rather than reads (the resolved sound index and the
// mirror mark) are added to the expected side. The system variables the loader appends are trimmed
// from the loaded side.
TEST(ModelRecords, WriterIsTheInverseOfTheLoaderInTheScriptLayouts) {
    ModelPlatform p;
    auto model = p.NewPackage();
    FillSample(*model);
    for (int16_t layout : {kLayoutScripts, kLayoutAlpha, kLayoutIds}) {
        SCOPED_TRACE(layout);
        auto loaded = p.RoundTrip(*model, Layout(layout));
        auto expected = DescribeModel(*model, false);
        auto got = DescribeModel(*loaded, false);
        // The loader resolved the reference and marked the mirroring animation.
        expected["animations"][0]["frames"][0]["sounds"][0]["index"] = 0;
        expected["animations"][0]["mirror"] = true;
        // System variables follow the package's own.
        got["variables"].erase(got["variables"].begin() + 3, got["variables"].end());
        EXPECT_EQ(got, expected);
        // A second pass changes nothing, layout fields included.
        auto again = p.RoundTrip(*loaded, Layout(layout));
        // Unlike the comparison above, this one uses the one-argument DescribeModel, which per the
        // comment covers layout fields too. A second round trip must therefore reproduce even
        // those.
        EXPECT_EQ(DescribeModel(*again), DescribeModel(*loaded));
    }
}

TEST(ModelRecords, AnimationIdsAreStoredOnlyInTheNewestLayout) {
    ModelPlatform p;
    auto model = p.NewPackage();
    FillSample(*model);
    model->Animations[0].Id = 40;
    model->Animations[1].Id = 41;
    // kLayoutIds writes the ids, so 40 and 41 survive.
    auto newest = p.RoundTrip(*model, Layout(kLayoutIds));
    EXPECT_EQ(newest->Animations[0].Id, 40);
    EXPECT_EQ(newest->Animations[1].Id, 41);
    // kLayoutAlpha does not store ids, so the loader numbers animations by position from 1 and
    // sets NextAnimationId to the count plus one, which is 3 here.
    auto older = p.RoundTrip(*model, Layout(kLayoutAlpha));
    EXPECT_EQ(older->Animations[0].Id, 1);
    EXPECT_EQ(older->Animations[1].Id, 2);
    EXPECT_EQ(older->NextAnimationId, 3);
}

TEST(ModelRecords, SlotTableNamesScriptsAndEmptySlots) {
    ModelPlatform p;
    auto model = p.NewPackage();
    for (int32_t id = 1; id <= 15; ++id)
        AddScript(*model, id, "S" + std::to_string(id), {Action(2)});
    model->Animations.push_back(
        Animation("Idle", {15, 14, 1, 10, 2, -1, 4, 13, 11, -1, 12, -1, -1, 9, 8}));
    // Fifteen scripts with ids 1 to 15 give NextScriptId 16, one past the highest id.
    // SlotScript(animation, slot) looks up the id stored in that slot. Slot 4 holds 2, so it gives
    // script 2; slot 5 holds -1, so it gives null. Animation -1 and slots -1 and 15 fall outside
    // the tables and also give null.
    auto zpf = p.RoundTrip(*model);
    ASSERT_EQ(zpf->NextScriptId, 16);
    EXPECT_EQ(zpf->SlotScript(-1, 0), nullptr) << "no animation";
    ASSERT_NE(zpf->SlotScript(0, 0), nullptr);
    EXPECT_EQ(zpf->SlotScript(0, 0)->Id, 15);
    EXPECT_EQ(zpf->SlotScript(0, 4)->Id, 2);
    EXPECT_EQ(zpf->SlotScript(0, 5), nullptr);
    EXPECT_EQ(zpf->SlotScript(0, 14)->Id, 8);
    EXPECT_EQ(zpf->SlotScript(0, 15), nullptr);
    EXPECT_EQ(zpf->SlotScript(0, -1), nullptr);
}

TEST(ModelRecords, SlotsBeyondTheStoredCountAreNoSlots) {
    ModelPlatform p;
    auto model = p.NewPackage();
    AddScript(*model, 1, "S", {Action(2)});
    model->Animations.push_back(Animation("Short", {1, 1, 1}));
    // Three slot ids are set, but StoredSlots says only two were stored. After the round trip,
    // slot 2 must count as no slot even though the model put script 1 there.
    model->Animations[0].StoredSlots = 2;
    auto zpf = p.RoundTrip(*model, Layout(kLayoutScripts));
    EXPECT_EQ(zpf->Animations[0].StoredSlots, 2u);
    EXPECT_NE(zpf->SlotScript(0, 1), nullptr);
    EXPECT_EQ(zpf->SlotScript(0, 2), nullptr);
}

TEST(ModelRecords, OptionBytesAreTrueOnlyWhenOne) {
    ModelPlatform p;
    auto model = p.NewPackage();
    // Index 3 holds 2, which is not 1, so it reads false. Indices 11 and 20 lie past the eleven
    // bytes and read false as well.
    model->Options = {1, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    auto zpf = p.RoundTrip(*model);
    EXPECT_TRUE(zpf->Option(0));
    EXPECT_TRUE(zpf->Option(1));
    EXPECT_FALSE(zpf->Option(2));
    EXPECT_FALSE(zpf->Option(3)) << "only the byte 1 sets an option";
    EXPECT_FALSE(zpf->Option(11));
    EXPECT_FALSE(zpf->Option(20));
}

TEST(ModelRecords, OldestLayoutTurnsInlineActionsIntoScripts) {
    ModelPlatform p;
    auto model = p.NewPackage();
    AddScript(*model, 1, "Package script", {Action(2)});
    TZunaEvent walk = Animation("Walk");
    // StoredSlots limits the loader to the four slot actions given, so slot 4 comes back as -1.
    walk.StoredSlots = 4;
    walk.SlotActions = {Action(3, "Say", 1), Action(-1, "[none]", 1), Action(5, "Empty", 0),
                        Action(11, "Flip", 0)};
    TZunaFrame first = DocumentFrame("a");
    TZunaFrame second = DocumentFrame("b");
    second.Actions = {Action(2, "Show Text"), Action(9, "Other")};
    walk.Frames = {first, second};
    model->Animations.push_back(walk);
    // Script 1 already exists, so slot 0's Say action becomes script 2 and slot 3's Flip action
    // becomes script 3. Frame 1's two actions become script 4, while frame 0 has none and keeps
    // -1. That makes four scripts and NextScriptId 5.
    auto zpf = p.RoundTrip(*model, Layout(kLayoutInline));

    const TZunaEvent& a = zpf->Animations[0];
    // Slot 1 holds code -1 and slot 2 an empty action (code 5, flag 0): no
    // scripts; code 11 with flag 0 is no empty slot.
    EXPECT_EQ(a.Slots[0], 2);
    EXPECT_EQ(a.Slots[1], -1);
    EXPECT_EQ(a.Slots[2], -1);
    EXPECT_EQ(a.Slots[3], 3);
    EXPECT_EQ(a.Slots[4], -1);
    EXPECT_EQ(a.SlotActions[2].name, "[none]");
    // UsesFlip comes from code 11 in slot 3. No slot reaches code 12, so there is no mirror.
    EXPECT_TRUE(a.UsesFlip);
    EXPECT_FALSE(a.UsesMirror);
    EXPECT_EQ(a.Frames[0].ScriptId, -1);
    EXPECT_EQ(a.Frames[1].ScriptId, 4);
    ASSERT_EQ(zpf->Scripts.size(), 4u);
    const TZunaScript* made = zpf->ScriptById(2);
    EXPECT_EQ(made->Name, "Script-2");
    // A made script's name is built from its id, its description names the animation, and its
    // Trigger is -1.
    EXPECT_EQ(made->Description, "Script for animation Walk");
    EXPECT_EQ(made->Trigger, -1);
    EXPECT_EQ(made->Actions, (TZPFActionList{Action(3, "Say", 1)}));
    EXPECT_EQ(zpf->ScriptById(4)->Actions, second.Actions);
    EXPECT_EQ(zpf->NextScriptId, 5);

    // Written again in the same layout, the loader makes the same scripts
    // with the same ids instead of doubling them.
    auto again = p.RoundTrip(*zpf, Layout(kLayoutInline));
    EXPECT_EQ(DescribeModel(*again), DescribeModel(*zpf));
}

TEST(ModelRecords, OldestLayoutReadsAndDropsSlotsBeyondFifteen) {
    // Builds an oldest-layout animation record by hand, with its fields in the order the loader
    // reads them. It holds 17 slot actions, more than the 15 the model keeps, and only the 17th
    // carries code 12.
    MemoryStream body;
    WriteInt32(body, 1);  // one animation
    WriteString(body, "Many");
    for (int i = 0; i < 4; ++i) WriteInt16(body, 10);
    WriteInt16(body, 0);
    WriteByte(body, 0);
    WriteString(body, "");
    WriteInt16(body, 1);
    WriteInt32(body, 0);
    WriteInt32(body, 0);
    WriteInt32(body, 17);
    for (int k = 0; k < 17; ++k) WriteAction(body, Action(k == 16 ? 12 : 30 + k));
    WriteInt32(body, 0);  // frames
    WriteInt32(body, 0);  // trailing value
    MemoryStream after;
    // A menu record follows the animation. Finding its one entry shows the reader consumed all 17
    // actions and stayed in step with the stream.
    WriteInt32(after, 1);
    WriteString(after, "Loaded after");
    WriteInt32(after, 0);
    ModelPlatform p;
    // RawPackage collects records under their tags in order, and Compressed() yields the package
    // bytes that Load takes.
    auto zpf = p.Load(RawPackage().Add(kLayoutInline, body).Add(132, after).Compressed());
    ASSERT_EQ(zpf->Animations.size(), 1u);
    const TZunaEvent& a = zpf->Animations[0];
    // Actions 16 and 17 are read and dropped. That leaves 15 actions, 15 stored slots and 15
    // scripts, one made for each kept action.
    EXPECT_EQ(a.SlotActions.size(), 15u);
    EXPECT_EQ(a.StoredSlots, 15u);
    EXPECT_EQ(zpf->Scripts.size(), 15u);
    EXPECT_FALSE(a.UsesMirror) << "a discarded slot never runs";
    ASSERT_EQ(zpf->Menus.size(), 1u);
}

TEST(ModelRecords, MenuEntriesGetScriptsDetailsAndFlags) {
    ModelPlatform p;
    auto model = p.NewPackage();
    AddScript(*model, 1, "Package script", {Action(2)});
    TZunaMenu hello;
    hello.Caption = "Hello";
    hello.Actions = {Action(2, "Show Text")};
    hello.ScriptId = 2;  // record 137 carries the id of the script made of the actions
    model->Menus.push_back(hello);
    TZunaMenu plain;
    plain.Caption = "Plain";
    plain.ScriptId = 1;
    plain.Flags = 7;
    model->Menus.push_back(plain);
    // The loader makes script 2 from Hello's actions, and the tag 137 record carries the ids the
    // writer stored for both entries.
    auto zpf = p.Load(WritePackage(*model));
    ASSERT_EQ(zpf->Menus.size(), 2u);
    const TZunaScript* made = zpf->ScriptById(2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Description, "Script that executed when user click on popup menu `Hello`");
    EXPECT_EQ(zpf->Menus[0].ScriptId, 2);
    EXPECT_EQ(zpf->Menus[1].ScriptId, 1);
    EXPECT_EQ(zpf->Menus[1].Flags, 7);
    // Starting at -2 shows that MenuByCaption writes the index on both a hit and a miss. The
    // case-insensitive match "plain" gives 1, and no match gives -1.
    int32_t index = -2;
    EXPECT_EQ(zpf->MenuByCaption("plain", &index), &zpf->Menus[1]);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(zpf->MenuByCaption("none", &index), nullptr);
    EXPECT_EQ(index, -1);

    // Without record 137 the entry keeps the id of the script made for it.
    MemoryStream menus;
    WriteInt32(menus, 1);
    WriteString(menus, "Only");
    WriteActionList(menus, {Action(2)});
    // With no package scripts and no tag 137 record, the script made for the only entry is the
    // first one, id 1, and it is named from that id.
    auto raw = p.Load(RawPackage().Add(132, menus).Compressed());
    EXPECT_EQ(raw->Menus[0].ScriptId, 1);
    EXPECT_EQ(raw->ScriptById(1)->Name, "Script-1");
}

TEST(ModelRecords, MenuRecordsWithAnotherCountAreSkipped) {
    // menus, flags and details build tag 132, 137 and 133 records with a given entry count. The
    // applied case below shows what each entry carries: a flags entry supplies Flags,
    // TransparentColor and ScriptId, and a details entry supplies ParentCaption, Image and a
    // second blob.
    auto menus = [](int count) {
        MemoryStream s;
        WriteInt32(s, count);
        for (int i = 0; i < count; ++i) {
            WriteString(s, "Entry " + std::to_string(i));
            WriteInt32(s, 0);
        }
        return s;
    };
    auto flags = [](int count) {
        MemoryStream s;
        WriteInt32(s, count);
        for (int i = 0; i < count; ++i) {
            WriteInt32(s, 0);
            WriteInt32(s, 0x123456);
            WriteInt32(s, 99);
        }
        return s;
    };
    auto details = [](int count) {
        MemoryStream s;
        WriteInt32(s, count);
        for (int i = 0; i < count; ++i) {
            WriteString(s, "Parent");
            WriteBlob(s, Bytes{'B', 'M'});
            WriteBlob(s, Bytes{1, 2, 3});
        }
        return s;
    };
    // A play-list record placed after the others, to show that reading goes on past skipped
    // records.
    MemoryStream list;
    WriteInt32(list, 1);
    WriteString(list, "After");
    WriteString(list, "");
    WriteByte(list, 0);
    WriteInt16(list, 0);
    WriteStringList(list, {"Idle"});
    WriteInt32(list, 0);

    ModelPlatform p;
    // The flags count (2) and the details count (4) do not match the 3 menu entries, so both
    // records are skipped whole. Each entry then keeps its defaults: Flags 3, ScriptId -1 and no
    // parent.
    auto skipped = p.Load(RawPackage()
                              .Add(132, menus(3))
                              .Add(137, flags(2))
                              .Add(133, details(4))
                              .Add(135, list)
                              .Compressed());
    ASSERT_EQ(skipped->Menus.size(), 3u);
    for (const auto& entry : skipped->Menus) {
        EXPECT_EQ(entry.Flags, 3);
        EXPECT_EQ(entry.ScriptId, -1);
        EXPECT_EQ(entry.ParentCaption, "");
    }
    ASSERT_EQ(skipped->PlayLists.size(), 1u) << "records after a skipped one are read";
    EXPECT_EQ(skipped->PlayLists[0].Name, "After");

    // No entries and a count of 0: nothing to apply, the record is skipped too.
    auto empty = p.Load(RawPackage().Add(137, flags(0)).Add(135, list).Compressed());
    EXPECT_EQ(empty->PlayLists.size(), 1u);

    // With all three counts at 2, flags and details apply to the entries in order, and entry 1
    // takes the values written for it.
    auto applied = p.Load(
        RawPackage().Add(132, menus(2)).Add(137, flags(2)).Add(133, details(2)).Compressed());
    EXPECT_EQ(applied->Menus[1].Flags, 0);
    EXPECT_EQ(applied->Menus[1].TransparentColor, 0x123456);
    EXPECT_EQ(applied->Menus[1].ScriptId, 99);
    EXPECT_EQ(applied->Menus[1].ParentCaption, "Parent");
    EXPECT_EQ(applied->Menus[1].Image, (Bytes{'B', 'M'}));
    EXPECT_EQ(applied->Menus[1].Stored[1], 3);
}

TEST(ModelRecords, CodeSearchFollowsCallsAndEndsOnCycles) {
    ModelPlatform p;
    auto zpf = p.NewPackage();
    // ScriptUsesCode looks for the code in the script and in every script it calls. Script 2 calls
    // script 1, which holds code 2, so the result is true. The cycle 1 to 2 to 1, the self-call in
    // 2 and the call to the missing id 99 neither stop the search early nor make it loop. Script 3
    // reaches code 12 through its call to script 4.
    AddScript(*zpf, 1, "A", {Action(2), CallScript(2)});
    AddScript(*zpf, 2, "B", {CallScript(1), CallScript(2), CallScript(99)});
    AddScript(*zpf, 3, "C", {CallScript(1), CallScript(4)});
    AddScript(*zpf, 4, "D", {Action(12)});
    // A Run Script action whose payload is four zero bytes. Script 5, which holds only this
    // action, reports no code 12.
    TZPFExeAction shortCall = Action(kCodeCallScript, "Run Script", 1, {0, 0, 0, 0});
    AddScript(*zpf, 5, "Short", {shortCall});
    EXPECT_FALSE(ScriptUsesCode(*zpf, *zpf->ScriptById(1), 12));
    EXPECT_TRUE(ScriptUsesCode(*zpf, *zpf->ScriptById(1), 2));
    EXPECT_TRUE(ScriptUsesCode(*zpf, *zpf->ScriptById(2), 2)) << "through the cycle";
    EXPECT_TRUE(ScriptUsesCode(*zpf, *zpf->ScriptById(3), 12));
    EXPECT_FALSE(ScriptUsesCode(*zpf, *zpf->ScriptById(5), 12));
}

TEST(ModelRecords, FlipMarksComeFromSlotScriptsAndTheirCalls) {
    ModelPlatform p;
    auto model = p.NewPackage();
    // Code 12 marks an animation as mirroring and code 11 as flipping. Both are found through slot
    // scripts and the scripts they call.
    AddScript(*model, 1, "Mirror", {Action(12)});
    AddScript(*model, 2, "Calls mirror", {CallScript(1)});
    AddScript(*model, 3, "Flip", {Action(11)});
    AddScript(*model, 4, "Neither", {Action(2), CallScript(4)});
    // Slot 1 runs script 2, which calls script 1 with code 12, giving mirror without flip.
    model->Animations.push_back(Animation("Through a call", {-1, 2}));
    model->Animations.push_back(Animation("Flip", {3}));
    // Script 4 only calls itself, and slot 2 names id 77, which no script has. Neither mark is
    // set, and the self-call does not hang the search.
    model->Animations.push_back(Animation("Neither", {4, -1, 77}));
    auto zpf = p.RoundTrip(*model);
    EXPECT_TRUE(zpf->Animations[0].UsesMirror);
    EXPECT_FALSE(zpf->Animations[0].UsesFlip);
    EXPECT_TRUE(zpf->Animations[1].UsesFlip);
    EXPECT_FALSE(zpf->Animations[1].UsesMirror);
    EXPECT_FALSE(zpf->Animations[2].UsesMirror);
    EXPECT_FALSE(zpf->Animations[2].UsesFlip);
}

TEST(ModelRecords, LookupsByNameTakeTheLastMatchAndByIdTheFirst) {
    ModelPlatform p;
    auto model = p.NewPackage();
    // The names differ only in case and id 2 is used twice, which shows which match wins: by name
    // the last, by id the first. ScriptAt goes by position.
    AddScript(*model, 1, "twin", {});
    AddScript(*model, 2, "Twin", {});
    AddScript(*model, 2, "Second two", {});
    model->Animations.push_back(Animation("Walk"));
    model->Animations.push_back(Animation("WALK"));
    AddVariable(*model, 5, "COUNT", kValueInteger, int32_t{1});
    AddVariable(*model, 5, "COUNT", kValueInteger, int32_t{2});
    auto zpf = p.RoundTrip(*model);
    EXPECT_EQ(zpf->ScriptByName("TWIN")->Id, 2);
    EXPECT_EQ(zpf->ScriptById(2)->Name, "Twin");
    EXPECT_EQ(zpf->ScriptById(-1), nullptr);
    EXPECT_EQ(zpf->ScriptAt(2)->Name, "Second two");
    EXPECT_EQ(zpf->ScriptAt(3), nullptr);
    // AnimationIndexByName ignores case and takes the last match, index 1; a miss gives -1.
    EXPECT_EQ(zpf->AnimationIndexByName("walk"), 1);
    EXPECT_EQ(zpf->AnimationIndexByName("run"), -1);
    EXPECT_EQ(zpf->AnimationAt(-1), nullptr);
    // Two variables share id 5. Lookup by id finds the first (value 1, index 0); lookup by name
    // finds the last (value 2).
    EXPECT_EQ(zpf->VariableIndexById(5), 0);
    EXPECT_EQ(zpf->VariableById(5)->AsInteger(), 1);
    EXPECT_EQ(zpf->VariableByName("count")->AsInteger(), 2);
    EXPECT_EQ(zpf->VariableIndexById(4), -1);
    // The two user variables come first and the loader's 36 system variables follow, so the last
    // one is at index 37 and 38 is past the end.
    EXPECT_EQ(zpf->VariableAt(37)->Name, "LAST_ERROR");
    EXPECT_EQ(zpf->VariableAt(38), nullptr);
}

TEST(ModelRecords, FormsAreFoundByUpperCaseStoredNames) {
    ModelPlatform p;
    auto model = p.NewPackage();
    // A lookup by name finds a form only when its stored name is upper case, and then with any
    // case of query. So "Settings" is missed whatever the spelling, while FormById and FormAt
    // still reach it.
    for (auto [id, name] : {std::pair{3, "SSCONFIG"}, std::pair{4, "Settings"}}) {
        auto form = std::make_unique<TZunaForm>();
        form->Id = id;
        form->Name = name;
        model->Forms.push_back(std::move(form));
    }
    // NextFormId is kept as stored (9), not recomputed from the ids 3 and 4.
    model->NextFormId = 9;
    auto zpf = p.RoundTrip(*model);
    EXPECT_EQ(zpf->NextFormId, 9);
    ASSERT_NE(zpf->FormByName("ssconfig"), nullptr);
    EXPECT_EQ(zpf->FormByName("ssconfig")->Id, 3);
    EXPECT_EQ(zpf->FormByName("Settings"), nullptr);
    EXPECT_EQ(zpf->FormByName("SETTINGS"), nullptr);
    EXPECT_EQ(zpf->FormById(4)->Name, "Settings");
    EXPECT_EQ(zpf->FormById(-1), nullptr);
    EXPECT_EQ(zpf->FormAt(1)->Id, 4);
}

TEST(ModelRecords, SoundReferencesResolveByFileNameOrAreDropped) {
    ModelPlatform p;
    auto model = p.NewPackage();
    // Sound names are stored with a path and reduced to the file name on load, keeping their case:
    // the first becomes "Ding.WAV" and the third "ding.wav".
    for (const char* path : {"C:\\Sounds\\Ding.WAV", "boing.mp3", "d:ding.wav"}) {
        TZunaSound sound;
        sound.Name = path;
        sound.Content = {1};
        model->Sounds.push_back(sound);
    }
    TZunaFrame frame = DocumentFrame("x");
    auto ref = [](std::string name, int32_t index) {
        TZunaSound r;
        r.Name = std::move(name);
        r.SoundIndex = index;
        return r;
    };
    // A name wins over an index and resolves, ignoring case, to the last sound of that name. So
    // "DING.wav" with index 1 goes to 2, and "Boing.MP3" with -1 goes to 1. A name with no match
    // is dropped even if its index is valid. Without a name, the index is kept only if it lies
    // within the three sounds: 1 stays, while 3 and -5 are dropped. That leaves three references.
    frame.Sounds = {ref("DING.wav", 1),   ref("missing.wav", 0),
                    ref("Boing.MP3", -1), ref("", 1),
                    ref("", 3),           ref("", -5)};
    TZunaEvent a = Animation("A");
    a.Frames.push_back(frame);
    model->Animations.push_back(a);
    auto zpf = p.RoundTrip(*model);
    EXPECT_EQ(zpf->Sounds[0].Name, "Ding.WAV");
    EXPECT_EQ(zpf->Sounds[2].Name, "ding.wav");
    const auto& refs = zpf->Animations[0].Frames[0].Sounds;
    ASSERT_EQ(refs.size(), 3u);
    // A reference keeps its name as written, not the resolved sound's spelling.
    EXPECT_EQ(refs[0].Name, "DING.wav");
    EXPECT_EQ(refs[0].SoundIndex, 2) << "the last sound of that name";
    EXPECT_EQ(refs[1].SoundIndex, 1);
    EXPECT_EQ(refs[2].Name, "");
    EXPECT_EQ(refs[2].SoundIndex, 1);
}

TEST(ModelRecords, BrokenRecordsEndTheLoadKeepingWhatCameBefore) {
    MemoryStream scripts;
    // A script record that is read whole. Each tag tried below then gets a record whose leading
    // count is 0x7fffffff. Loading stops at that record, so the script survives and the variable
    // record after it is never read.
    WriteInt32(scripts, 2);
    WriteInt32(scripts, 1);
    WriteInt32(scripts, 1);
    WriteString(scripts, "Kept");
    WriteString(scripts, "");
    WriteInt32(scripts, 1);
    WriteInt32(scripts, 0);
    WriteInt32(scripts, -1);
    WriteInt32(scripts, 0);
    MemoryStream huge;
    WriteInt32(huge, 0x7fffffff);
    MemoryStream variables;
    WriteInt32(variables, 1);
    WriteInt32(variables, 0);
    ModelPlatform p;
    for (int16_t tag : {int16_t(128), int16_t(129), int16_t(132), int16_t(135), int16_t(139),
                        int16_t(143), int16_t(650)}) {
        SCOPED_TRACE(tag);
        auto zpf =
            p.Load(RawPackage().Add(140, scripts).Add(tag, huge).Add(143, variables).Compressed());
        ASSERT_EQ(zpf->Scripts.size(), 1u);
        EXPECT_EQ(zpf->Scripts[0]->Name, "Kept");
        EXPECT_TRUE(zpf->Variables.empty()) << "the load ended: no system variables";
    }
    // A package cut in the middle of a record keeps the records before it.
    Bytes full = RawPackage().Add(140, scripts).Compressed();
    Bytes body = DecompressBuffer(full.data(), full.size());
    // Dropping the last 10 bytes of the decompressed body cuts the only record short.
    // Recompressing lets the loader reach the cut, and the empty Scripts list shows the cut record
    // adds nothing.
    body.resize(body.size() - 10);
    Bytes cut = CompressBuffer(body.data(), body.size(), CompressionLevel::Fastest);
    EXPECT_TRUE(p.Load(cut)->Scripts.empty());
}

TEST(ModelRecords, OtherFrameKindsAreCarriedAsTheirBytes) {
    ModelPlatform p;
    auto model = p.NewPackage();
    TZunaEvent a = Animation("A");
    TZunaFrame other;
    // Kind 300 is not a document frame, so its five bytes must come back unchanged in every
    // layout.
    other.Kind = 300;
    other.OtherContent = {1, 2, 3, 4, 5};
    other.ScriptId = 9;
    a.Frames = {other, DocumentFrame("readme.txt")};
    model->Animations.push_back(a);
    for (int16_t layout : kLayouts) {
        SCOPED_TRACE(layout);
        auto zpf = p.RoundTrip(*model, Layout(layout));
        ASSERT_EQ(zpf->Animations[0].Frames.size(), 2u);
        EXPECT_EQ(zpf->Animations[0].Frames[0].OtherContent, other.OtherContent);
        EXPECT_EQ(zpf->Animations[0].Frames[1].Document, "readme.txt");
        // The inline layout stores no frame script id, so frame 0, which has no actions, reads
        // back -1; the other layouts keep 9.
        EXPECT_EQ(zpf->Animations[0].Frames[0].ScriptId, layout == kLayoutInline ? -1 : 9);
    }
}

TEST(ModelRecords, FormDefinitionsAreReadIntoDescriptions) {
    // CreateDescription makes a description of the given record kind, and WriteFormDefinition
    // serializes the form and button into the bytes a form stores.
    auto form = CreateDescription(static_cast<int16_t>(ControlRecordKind::Form));
    form->Name = "SSCONFIG";
    auto button = CreateDescription(static_cast<int16_t>(ControlRecordKind::Button));
    button->Name = "btnOk";
    Bytes definition = WriteFormDefinition({form.get(), button.get()});

    ModelPlatform p;
    auto model = p.NewPackage();
    for (auto [id, bytes] : {std::pair{1, definition},
                             std::pair{2, Bytes(definition.begin(), definition.end() - 10)}}) {
        auto f = std::make_unique<TZunaForm>();
        f->Id = id;
        f->Name = "F" + std::to_string(id);
        f->Definition = bytes;
        model->Forms.push_back(std::move(f));
    }
    auto zpf = p.RoundTrip(*model);
    ASSERT_EQ(zpf->Forms.size(), 2u);
    const auto& whole = zpf->Forms[0]->Descriptions.Descriptions;
    ASSERT_EQ(whole.size(), 2u);
    // The form record reads back as class TMyForm.
    EXPECT_STREQ(whole[0]->ClassName(), "TMyForm");
    EXPECT_EQ(whole[1]->Name, "btnOk");
    EXPECT_TRUE(zpf->Forms[0]->DefinitionComplete);
    // A definition cut short keeps what it held and the load goes on.
    EXPECT_FALSE(zpf->Forms[1]->DefinitionComplete);
    EXPECT_EQ(zpf->Forms[1]->Descriptions.Descriptions.size(), 1u);
    // The raw definition bytes are kept as stored even when parsing stops early.
    EXPECT_EQ(zpf->Forms[1]->Definition.size(), definition.size() - 10);
    // The model has no user variables, so these 36 are the system variables the loader appends.
    // Their presence shows the load ran to its end after the cut definition.
    EXPECT_EQ(zpf->Variables.size(), 36u);
}

TEST(ModelRecords, PackagesLoadWhateverTheyShrinkBy) {
    // Frames compress little (the fast path), texts a lot (the streaming path).
    ModelPlatform p;
    auto model = p.NewPackage();
    // 20000 texts of 40 'a' bytes, 800000 bytes in all, which shrink to very little.
    model->TextTable.assign(20000, std::string(40, 'a'));
    auto zpf = p.RoundTrip(*model);
    EXPECT_EQ(zpf->TextTable, model->TextTable);

    Bytes data(5000);
    // Bytes from i*7+i/13, truncated to uint8, vary enough that compression saves little.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 13);
    Bytes z = CompressBuffer(data.data(), data.size(), CompressionLevel::Default);
    Bytes out;
    // DecompressWithin succeeds only when the output fits the given limit: exactly 5000 works,
    // while 4999 fails and leaves out empty.
    EXPECT_TRUE(DecompressWithin(z.data(), z.size(), data.size(), out));
    EXPECT_EQ(out, data);
    EXPECT_FALSE(DecompressWithin(z.data(), z.size(), data.size() - 1, out));
    EXPECT_TRUE(out.empty());
    // Bytes that are not compressed data fail even with a generous limit.
    EXPECT_FALSE(DecompressWithin(data.data(), data.size(), 100000, out));
}
