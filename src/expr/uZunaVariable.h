#pragma once
// A package's script variable: a user variable holding an integer or a text,
// or a system variable whose value is read live from the machine and the
// running character, and some of which act on the character when assigned.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>

#include "data/RecordFields.h"
#include "data/WireStream.h"

namespace vz {

struct Platform;
struct SystemState;

// Empty, a 32-bit integer or an 8-bit text.
using ZunaValue = std::variant<std::monostate, int32_t, std::string>;

// The text of a value: empty, the decimal integer, or the text itself.
std::string ValueText(const ZunaValue& value);

// Value kinds and variable classes as stored.
constexpr uint8_t kValueInteger = 0;
constexpr uint8_t kValueText = 1;
constexpr uint8_t kClassUser = 0;

// System variable types (the built-in variable of each type is named in
// SystemVariables.h).
enum SystemType : int32_t {
    kSysScreenWidth = 1,
    kSysScreenHeight,
    kSysConnected,
    kSysHour,
    kSysMinute,
    kSysSecond,
    kSysDay,
    kSysMonth,
    kSysYear,
    kSysDayOfWeek,
    kSysRandom,
    kSysProxy,
    kSysProxyPort,
    kSysTimer,
    kSysLeft,
    kSysTop,
    kSysWidth,
    kSysHeight,
    kSysLastKey,
    kSysMouseX,
    kSysMouseY,
    kSysTaskbarTop,
    kSysActiveTop,
    kSysActiveLeft,
    kSysActiveBottom,
    kSysActiveRight,
    kSysMouseButton,
    kSysScreenMouseX,
    kSysScreenMouseY,
    kSysAnimationName,
    kSysAnimationIndex,
    kSysWindowState,
    kSysActiveWindowId,
    kSysFrameIndex,
    kSysDrawCount,
    kSysLastError,
};
constexpr int32_t kSystemTypeCount = 36;

// The four hooks the character window gives the package's variables.
struct VariableHooks {
    std::function<void(int32_t x, int32_t y)> OnMove;
    std::function<void(const std::string& name)> OnAnimationName;
    std::function<void(int32_t index)> OnAnimationIndex;
    std::function<void(int32_t index)> OnFrameIndex;
};

class TZunaVariable {
public:
    int32_t Id = 0;
    std::string Name;
    std::string Note;
    int32_t SystemType = 0;
    uint8_t VariableClass = kClassUser;
    uint8_t ValueKind = kValueInteger;
    ZunaValue Value;
    VariableHooks Hooks;
    // Where a system variable reads its live values and writes its side
    // effects; with none it reads the start values and its assignments only
    // store (and run the hooks).
    SystemState* State = nullptr;

    // Classes 1 and 2 are system variables; 0 and 3 upward behave as user
    // variables.
    bool IsSystem() const { return VariableClass == 1 || VariableClass == 2; }

    // Reads the package record: id, name (upper-cased), note, class, system
    // type, value kind, value size and value.
    void LoadFrom(MemoryStream& s);
    // Writes the record LoadFrom reads.
    void SaveTo(MemoryStream& s) const;

    // User variables: the stored value. System variables: the live value of
    // the system type (empty for an unknown type).
    ZunaValue CurrentValue() const;
    std::string AsText() const;
    int32_t AsInteger() const;
    // Stores the value by the value kind, then runs the side effect of a
    // system variable's type. A malformed integer text (such as "1-2")
    // throws EConvertError.
    void Assign(const ZunaValue& value);

private:
    void AssignSystem(const ZunaValue& value);
};

// A stored variable's fields in stream order before its value, whose size
// and encoding follow from the kind (data/RecordFields.h).
template <typename Fields, typename Variable>
void VisitVariableFields(Fields& f, Variable& v) {
    f("id", v.Id);
    f("name", v.Name);
    f("note", v.Note);
    f("class", v.VariableClass);
    f("system_type", v.SystemType);
    f("kind", v.ValueKind);
}

}  // namespace vz
