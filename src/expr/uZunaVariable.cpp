/*
 * Loads, saves, reads and assigns script variables. A user variable's value lives in Value. A
 * system variable's read ignores Value and asks LiveSystemValue of its State, or of a
 * default-built state when unbound, which has no platform and so gives 0 or empty. Assignment
 * first stores into Value by the kind, then, for system variables, writes the state and calls the
 * character's hooks. Conversions between integer and text go through ValueText and SafeStrToInt in
 * both directions.
 */
#include "expr/uZunaVariable.h"

#include "data/IntegerText.h"
#include "expr/SystemState.h"
#include "expr/SystemValues.h"
#include "data/TextRules.h"

namespace vz {

namespace {

// A value as an integer the way a variant converts: texts by the
// integer-text rule.
int32_t ValueInteger(const ZunaValue& value) {
    // A text such as "42" gives 42; an empty value gives 0.
    if (const auto* i = std::get_if<int32_t>(&value)) return *i;
    if (const auto* t = std::get_if<std::string>(&value)) return SafeStrToInt(*t);
    return 0;
}

}  // namespace

std::string ValueText(const ZunaValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    if (const auto* t = std::get_if<std::string>(&value)) return *t;
    return {};
}

void TZunaVariable::LoadFrom(MemoryStream& s) {
    FieldsFromStream reader(s);
    VisitVariableFields(reader, *this);
    Name = UpperText(Name);  // names are compared in upper case
    // The size is read for every kind, but it is used only to skip the value of an unrecognised
    // kind; integer and text values are read by their own encodings, whatever the size says.
    int32_t size = ReadInt32(s);
    if (ValueKind == kValueInteger) {
        Value = ReadInt32(s);
    } else if (ValueKind == kValueText) {
        Value = ReadString(s);
    } else {
        RequireRoom(s, size, 1);
        s.Skip(static_cast<size_t>(size));
        Value = std::monostate{};
    }
}

void TZunaVariable::SaveTo(MemoryStream& s) const {
    FieldsToStream writer(s);
    VisitVariableFields(writer, *this);
    if (ValueKind == kValueInteger) {
        WriteInt32(s, 4);
        WriteInt32(s, ValueInteger(Value));
    } else if (ValueKind == kValueText) {
        std::string text = ValueText(Value);
        // The size is the text length plus one ("abc" gives 4); LoadFrom reads the text with
        // ReadString, not by this size.
        WriteInt32(s, static_cast<int32_t>(text.size() + 1));
        WriteString(s, text);
    } else {
        // Other kinds write size 0 and no value, so a record loaded with an unrecognised kind and
        // a nonzero size is written back shorter than it was read.
        WriteInt32(s, 0);
    }
}

ZunaValue TZunaVariable::CurrentValue() const {
    if (!IsSystem()) return Value;
    // The static default-built state has no platform, so an unbound system variable reads 0 or
    // empty for state fields and 0 for machine values, while an unknown type still reads empty.
    if (!State) {
        static const SystemState kStartValues;
        return LiveSystemValue(kStartValues, SystemType);
    }
    return LiveSystemValue(*State, SystemType);
}

std::string TZunaVariable::AsText() const {
    // An integer variable whose current value is empty, such as one with an unknown system type,
    // reads "0" here, not an empty text.
    if (ValueKind == kValueInteger) return std::to_string(ValueInteger(CurrentValue()));
    if (ValueKind == kValueText) return ValueText(CurrentValue());
    return {};
}

int32_t TZunaVariable::AsInteger() const {
    if (ValueKind == kValueInteger) return ValueInteger(CurrentValue());
    // An integer current value goes through its decimal text, so 7 becomes "7" and then 7.
    if (ValueKind == kValueText) return SafeStrToInt(ValueText(CurrentValue()));
    return 0;
}

void TZunaVariable::Assign(const ZunaValue& value) {
    // For the integer kind the conversion runs before the side effect, so a malformed text throws
    // here and neither Value nor the state changes. Other kinds leave Value untouched but still
    // run the side effect.
    if (ValueKind == kValueInteger)
        Value = SafeStrToInt(ValueText(value));
    else if (ValueKind == kValueText)
        Value = ValueText(value);
    if (IsSystem()) AssignSystem(value);
}

void TZunaVariable::AssignSystem(const ZunaValue& value) {
    SystemState unbound;
    // With no State, the effects land on a local state that is discarded, so only the hooks see
    // the assignment.
    SystemState& state = State ? *State : unbound;
    switch (SystemType) {
        case kSysProxy:
            state.ProxyHost = ValueText(value);
            break;
        case kSysProxyPort:
            state.ProxyPort = ValueText(value);
            break;
        case kSysTimer:
            state.TimerCounter = SafeStrToInt(ValueText(value));
            break;
        case kSysLeft:
            // CharacterLeft and CharacterTop are not written here; OnMove gets the new coordinate
            // paired with the state's current other one.
            if (Hooks.OnMove) Hooks.OnMove(SafeStrToInt(ValueText(value)), state.CharacterTop);
            break;
        case kSysTop:
            if (Hooks.OnMove) Hooks.OnMove(state.CharacterLeft, SafeStrToInt(ValueText(value)));
            break;
        case kSysAnimationName:
            state.AnimationName = ValueText(value);
            if (Hooks.OnAnimationName) Hooks.OnAnimationName(state.AnimationName);
            break;
        case kSysAnimationIndex:
            state.AnimationIndex = SafeStrToInt(ValueText(value));
            if (Hooks.OnAnimationIndex) Hooks.OnAnimationIndex(state.AnimationIndex);
            break;
        case kSysWindowState: {
            int32_t minimized = SafeStrToInt(ValueText(value));
            // Any nonzero value minimises, but only the low 8 bits are stored, so 256 minimises
            // while WindowState then reads 0.
            state.Minimized = static_cast<uint8_t>(minimized);
            SetApplicationMinimized(state, minimized != 0);
            break;
        }
        case kSysFrameIndex:
            // The frame index is not stored in the state; only the hook receives it.
            if (Hooks.OnFrameIndex) Hooks.OnFrameIndex(SafeStrToInt(ValueText(value)));
            break;
        case kSysDrawCount:
            state.DrawCount = SafeStrToInt(ValueText(value));
            break;
        // Other types, such as the screen size or the clock, change nothing beyond Value.
        default:
            break;
    }
}

}  // namespace vz
