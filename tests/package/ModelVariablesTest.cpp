// Script variables: their record, value rules, system variables and the
// side effects of assigning them.
#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "data/IntegerText.h"
#include "expr/SystemState.h"
#include "package/SystemVariables.h"

using namespace vz;
using namespace vz::test;

namespace {

// Make builds a bare variable whose State is null unless one is passed. The unknown-type checks
// below use it with no state at all.
TZunaVariable Make(uint8_t kind, uint8_t cls = kClassUser, int32_t type = 0,
                   SystemState* state = nullptr) {
    TZunaVariable v;
    v.ValueKind = kind;
    v.VariableClass = cls;
    v.SystemType = type;
    v.State = state;
    return v;
}

// MakeSystem wires each variable to the fixture's SystemState, so live reads and assignment side
// effects go through state_.
class ModelVariables : public ::testing::Test {
protected:
    TZunaVariable MakeSystem(uint8_t kind, uint8_t cls, int32_t type) {
        return Make(kind, cls, type, &state_);
    }
    SystemState state_;
};

}  // namespace

// The record is read as: id, name, note, class byte, system type, value-kind byte, then an int32
// length and that many value bytes. The name comes back upper-cased. Kind 7 is unknown, so the
// value stays empty and the 12 bytes are skipped, leaving the stream on the 0x55aa marker.
TEST_F(ModelVariables, RecordIsReadInItsOwnFieldOrder) {
    MemoryStream s;
    WriteInt32(s, 12);
    WriteString(s, "Visits");
    WriteString(s, "a note");
    WriteByte(s, 0);   // class before the system type
    WriteInt32(s, 5);  // system type
    WriteByte(s, 7);   // no value kind the player knows
    WriteInt32(s, 12);
    for (int i = 0; i < 12; ++i) WriteByte(s, 0xee);
    WriteInt32(s, 0x55aa);  // what follows the record
    s.Seek(0);
    TZunaVariable v;
    v.LoadFrom(s);
    EXPECT_EQ(v.Id, 12);
    EXPECT_EQ(v.Name, "VISITS");
    EXPECT_EQ(v.Note, "a note");
    EXPECT_EQ(v.SystemType, 5);
    EXPECT_EQ(v.ValueKind, 7);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(v.Value));
    EXPECT_EQ(ReadInt32(s), 0x55aa) << "the 12 value bytes were skipped";
    // An empty value reads as "" in text and 0 as an integer.
    EXPECT_EQ(v.AsText(), "");
    EXPECT_EQ(v.AsInteger(), 0);

    // For both known kinds, the stream ending exactly at AtEnd shows that LoadFrom consumes
    // exactly what SaveTo wrote. Class 3 and system type 9 survive the round trip.
    for (uint8_t kind : {kValueInteger, kValueText}) {
        TZunaVariable out = Make(kind, 3);
        out.Id = 4;
        out.Name = "X";
        out.Note = "n";
        out.SystemType = 9;
        out.Value = kind == kValueInteger ? ZunaValue(int32_t{-42}) : ZunaValue(std::string("t"));
        MemoryStream w;
        out.SaveTo(w);
        w.Seek(0);
        TZunaVariable back;
        back.LoadFrom(w);
        EXPECT_TRUE(w.AtEnd());
        EXPECT_EQ(back.Value, out.Value);
        EXPECT_EQ(back.VariableClass, 3);
        EXPECT_EQ(back.SystemType, 9);
    }
}

// Integer variables store the text's integer only when it is a plain optional minus and digits.
// "-", "12abc", "3.5", " 4" and "" store 0, and an integer is taken as is. Text variables keep
// ValueText of what was assigned and read it back as an integer with the same result.
TEST_F(ModelVariables, AssignConvertsByTheValueKind) {
    struct Case {
        ZunaValue assigned;
        int32_t integer;  // stored by an integer variable
    };
    const Case cases[] = {
        {std::string("42"), 42},   {std::string("-7"), -7}, {std::string("-"), 0},
        {std::string("12abc"), 0}, {std::string("3.5"), 0}, {std::string(" 4"), 0},
        {std::string(""), 0},      {int32_t{-9}, -9},       {std::monostate{}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ValueText(c.assigned));
        TZunaVariable number = Make(kValueInteger);
        number.Assign(c.assigned);
        EXPECT_EQ(number.Value, ZunaValue(c.integer));
        EXPECT_EQ(number.AsText(), std::to_string(c.integer));
        TZunaVariable text = Make(kValueText);
        text.Assign(c.assigned);
        EXPECT_EQ(text.Value, ZunaValue(ValueText(c.assigned)));
        EXPECT_EQ(text.AsInteger(), c.integer);
    }
    TZunaVariable number = Make(kValueInteger);
    // Unlike the cases above, which silently give 0, these two throw: a minus after digits, and a
    // number beyond the int32 range.
    EXPECT_THROW(number.Assign(std::string("1-2")), EConvertError);
    EXPECT_THROW(number.Assign(std::string("99999999999")), EConvertError);
    // A variable of value kind 5 ignores assignment and keeps an empty value.
    TZunaVariable other = Make(5);
    other.Assign(std::string("17"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(other.Value));
}

// With TimerCounter at 33 and a stored 5, only classes 1 and 2 read the live 33. Classes 0, 3 and
// 200 read their stored value.
TEST_F(ModelVariables, ClassesOneAndTwoAreSystemVariables) {
    state_.TimerCounter = 33;
    for (uint8_t cls : {0, 1, 2, 3, 200}) {
        TZunaVariable v = MakeSystem(kValueInteger, cls, kSysTimer);
        v.Value = int32_t{5};
        EXPECT_EQ(v.AsInteger(), (cls == 1 || cls == 2) ? 33 : 5) << int(cls);
    }
    // An unknown system type has no current value. An integer variable still shows it as "0" in
    // text, and a text variable shows "".
    TZunaVariable unknown = Make(kValueInteger, 2, 99);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(unknown.CurrentValue()));
    EXPECT_EQ(unknown.AsText(), "0");
    TZunaVariable unknownText = Make(kValueText, 2, 99);
    EXPECT_EQ(unknownText.AsText(), "");
}

// Loading appends the system variables after the package's own, so Variables[type] holds system
// type `type` and index 0 is the user variable. Ids are 65534 + type, for example type 36 gives
// 65570. Types 1 and 2 are class 1 and the rest class 2. Types 12, 13 and 30 are text, storing
// "0". NextVariableId is left at the package's 2.
TEST_F(ModelVariables, EveryLoadAppendsTheSystemVariables) {
    ModelPlatform p;
    auto model = p.NewPackage();
    auto own = std::make_unique<TZunaVariable>();
    own->Id = 1;
    own->Name = "CURRENT_HOUR";
    own->Value = int32_t{99};
    model->UserVariables.push_back(own.get());
    model->Variables.push_back(std::move(own));
    model->NextVariableId = 2;
    auto zpf = p.RoundTrip(*model);
    ASSERT_EQ(zpf->Variables.size(), 37u);
    ASSERT_EQ(zpf->UserVariables.size(), 1u);
    EXPECT_EQ(zpf->NextVariableId, 2);
    for (int32_t type = 1; type <= kSystemTypeCount; ++type) {
        const TZunaVariable& v = *zpf->Variables[static_cast<size_t>(type)];
        SCOPED_TRACE(v.Name);
        EXPECT_EQ(v.Name, SystemVariableName(type));
        EXPECT_EQ(v.Id, 65534 + type);
        EXPECT_EQ(v.SystemType, type);
        EXPECT_EQ(v.VariableClass, type <= 2 ? 1 : 2);
        bool text = type == 12 || type == 13 || type == 30;
        EXPECT_EQ(v.ValueKind, text ? kValueText : kValueInteger);
        EXPECT_EQ(v.Value, text ? ZunaValue(std::string("0")) : ZunaValue(int32_t{0}));
        EXPECT_EQ(v.Note, "");
    }
    // Lookup by name ignores case.
    EXPECT_EQ(zpf->VariableByName("last_error")->Id, 65570);
    EXPECT_EQ(zpf->VariableByName("LAST_ERROR")->SystemType, 36);
    EXPECT_EQ(zpf->VariableByName("CURRENT_DRAW_COUNT")->SystemType, 35);
    EXPECT_EQ(zpf->VariableByName("CURRENT_FRAME_INDEX")->SystemType, 34);
    // The built-in variable hides the package's own of the same name.
    EXPECT_EQ(zpf->VariableByName("current_hour")->Id, 65538);

    // A package that is no package still gets them.
    auto empty = p.Load(Bytes{1, 2, 3});
    // Three bytes that form no package still load, yielding only the 36 system variables.
    EXPECT_EQ(empty->Variables.size(), 36u);
    EXPECT_TRUE(empty->UserVariables.empty());
}

// The package's own class 2 variable with the frame-index type is loaded into a fresh package,
// then hooks and state are installed. Only OnMove fires. The left assignment moves to (100,
// state's top 20), and the top assignment to (state's left 10, -5). So CharacterLeft is not
// updated by the assignment. Frame-index assignments call nothing, and the animation name goes to
// state_ without its hook.
TEST_F(ModelVariables, SystemVariablesGetOnlyTheMoveHookEvenThePackagesOwn) {
    ModelPlatform p;
    auto model = p.NewPackage();
    auto own = std::make_unique<TZunaVariable>();
    own->Id = 1;
    own->Name = "FAKE_FRAME";
    own->VariableClass = 2;  // a package may store system variables of its own
    own->SystemType = kSysFrameIndex;
    model->UserVariables.push_back(own.get());
    model->Variables.push_back(std::move(own));
    auto zpf = p.NewPackage();
    std::vector<std::string> calls;
    VariableHooks hooks;
    hooks.OnMove = [&](int32_t x, int32_t y) {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    };
    hooks.OnFrameIndex = [&](int32_t i) {
        calls.push_back("frame " + std::to_string(i));
    };
    hooks.OnAnimationName = [&](const std::string& n) {
        calls.push_back("name " + n);
    };
    zpf->LoadFromStream(MemoryStream(WritePackage(*model)));
    InstallVariableHooks(*zpf, hooks);
    UseSystemState(*zpf, state_);
    state_.CharacterLeft = 10;
    state_.CharacterTop = 20;

    zpf->VariableByName("FAKE_FRAME")->Assign(std::string("3"));           // no hook given
    zpf->VariableByName("CURRENT_FRAME_INDEX")->Assign(std::string("4"));  // no hook given
    zpf->VariableByName("CURRENT_LEFT")->Assign(std::string("100"));
    zpf->VariableByName("CURRENT_TOP")->Assign(int32_t{-5});
    zpf->VariableByName("CURRENT_ANIMATION_NAME")->Assign(std::string("Walk"));
    EXPECT_EQ(calls, (std::vector<std::string>{"move 100,20", "move 10,-5"}));
    EXPECT_EQ(state_.AnimationName, "Walk");
    EXPECT_EQ(zpf->VariableByName("CURRENT_ANIMATION_NAME")->AsText(), "Walk");
}

// Each system type below has its own assignment effect: some write state, some only change the
// stored value, and some ignore the new value.
TEST_F(ModelVariables, AssigningSystemVariablesWritesTheirState) {
    SystemState& state = state_;
    state.CharacterWidth = 64;
    std::vector<int32_t> indices;
    std::string name;

    TZunaVariable width = MakeSystem(kValueInteger, 2, kSysWidth);
    width.Assign(std::string("300"));
    EXPECT_EQ(width.Value, ZunaValue(int32_t{300})) << "its own stored value changes";
    // Width's live value comes from state.CharacterWidth, which assignment leaves alone.
    EXPECT_EQ(width.AsInteger(), 64) << "but the live value does not";

    TZunaVariable timer = MakeSystem(kValueInteger, 2, kSysTimer);
    timer.Assign(std::string("77"));
    EXPECT_EQ(state.TimerCounter, 77);

    TZunaVariable draws = MakeSystem(kValueInteger, 2, kSysDrawCount);
    draws.Assign(int32_t{5});
    EXPECT_EQ(draws.AsInteger(), 5);

    // The side effect runs whatever the value kind: a text proxy variable
    // stored as integer still sets the host.
    TZunaVariable proxy = MakeSystem(kValueInteger, 2, kSysProxy);
    proxy.Assign(std::string("proxy.local"));
    EXPECT_EQ(state.ProxyHost, "proxy.local");
    // The stored value is 0 because "proxy.local" is not integer text, yet the host was still set.
    EXPECT_EQ(proxy.Value, ZunaValue(int32_t{0}));
    TZunaVariable port = MakeSystem(kValueText, 1, kSysProxyPort);
    port.Assign(std::string("8080"));
    EXPECT_EQ(port.AsText(), "8080");

    // The animation index is written to state, and the variable's own OnAnimationIndex hook is
    // called with it.
    TZunaVariable index = MakeSystem(kValueInteger, 2, kSysAnimationIndex);
    index.Hooks.OnAnimationIndex = [&](int32_t i) { indices.push_back(i); };
    index.Assign(std::string("2"));
    EXPECT_EQ(state.AnimationIndex, 2);
    EXPECT_EQ(indices, std::vector<int32_t>{2});

    // LastKey ignores assignment, so state.LastKey keeps its initial 0.
    TZunaVariable key = MakeSystem(kValueInteger, 2, kSysLastKey);
    key.Assign(int32_t{65});
    EXPECT_EQ(state.LastKey, 0) << "a read-only value";
}
