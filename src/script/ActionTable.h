#pragma once
// The action interpreter's one table: action code -> handler. Every action a
// script can hold is one entry here, so adding an action is adding a line to
// the group that owns it.
//
// Handlers are registered by group functions, one per group of actions, each
// in its own source file. ActionTable.cpp calls every group function once,
// the first time the table is used. (The core is a static library: a
// self-registering static object in an otherwise unreferenced source file
// would be dropped by the linker, so registration is an explicit call.)
#include <array>
#include <cstdint>
#include <string>

#include "expr/uZunaVariable.h"
#include "package/ActionCodes.h"
#include "package/ExeAction.h"

namespace vz {

struct ActionContext;

// What an action tells the runner about the flow of the script.
enum class ControlResult : int32_t {
    Continue = 0,
    IfTaken = 1,
    IfSkipped = 2,
    LoopEnter = 3,
    LoopSkip = 4,
    LoopBack = 5,
    StopScript = 6,
    BreakLoop = 7,
};

// The five decoded parameter slots P1..P5 of an action. Each is empty, an
// integer or a text. Accessors count from 1 (P1 is Int(1)); a slot number
// outside 1..5 reads as empty.
struct ActionSlots {
    std::array<ZunaValue, 5> values;

    const ZunaValue& Value(int n) const;
    bool IsEmpty(int n) const;
    // Empty reads as 0; a text by the integer-text rule.
    int32_t Int(int n) const;
    // Empty reads as empty text; an integer as its decimal text.
    std::string Text(int n) const;
    // A variable-reference slot: the position in the package's variable list,
    // -1 when it names no variable.
    int32_t VarPos(int n) const { return IsEmpty(n) ? -1 : Int(n); }
};

// Everything a handler gets: the parts of the character it acts on, the
// decoded slots, the stored action (code, flag, raw parameter block) and the
// run's context (the animation position for an animation's start slot, -1
// otherwise).
using ActionHandler = ControlResult (*)(ActionContext& zuna, const ActionSlots& p,
                                        const TZPFExeAction& action, int32_t context);

class ActionTable {
public:
    // The process-wide table, filled on first use.
    static const ActionTable& Instance();

    // Registers (or replaces) the handler of code; codes outside
    // 0..kLastActionCode (the codes of kActions) are ignored.
    void Register(int32_t code, ActionHandler handler);
    void Register(ActionCode code, ActionHandler handler) { Register(CodeOf(code), handler); }
    // The handler of code; null when the code does nothing.
    ActionHandler Find(int32_t code) const;

private:
    std::array<ActionHandler, kLastActionCode + 1> handlers_{};
};

// A handler that does nothing and continues: for codes whose effect is
// another part's business (Note, Else and End If, and the codes of actions
// not built yet).
ControlResult ActionNothing(ActionContext&, const ActionSlots&, const TZPFExeAction&, int32_t);

// The groups. Each fills the codes it owns.
// Flow: 27 If, 28 Else, 29 End If, 30 While, 31 End While, 39 Stop Script,
// 40 Break Loop, 82 Note (ActionsFlow.cpp).
void RegisterFlowActions(ActionTable& table);
// Character, animation and movement (ActionsCharacter.cpp).
void RegisterCharacterActions(ActionTable& table);
// Text, speech, sound, variables, arrays, persistent variables, Wait and Run
// Script (ActionsText*.cpp): 2, 4, 19, 20, 21, 22, 24, 25, 26, 41 to 45, 65,
// 69, 74, 75, 84 to 90, 106, 107, 114, 115.
void RegisterTextActions(ActionTable& table);
// Canvas drawing: 49 to 64, 66 to 68, 70, 71, 81 (ActionsCanvas.cpp).
void RegisterCanvasActions(ActionTable& table);
// XML documents: 34 to 38, 76, 78 to 80, 102, 104, 105, 108, 110, 111
// (ActionsXml.cpp).
void RegisterXmlActions(ActionTable& table);
// System and network: shell, synthetic input, run on startup, companions,
// downloads, Get/Set Property of menu entries, sounds and the sender's menu
// item (ActionsNetwork.cpp).
void RegisterNetworkActions(ActionTable& table);
// Forms, files, system and network; canvases; XML documents: routed here,
// doing nothing until they are built (ActionTable.cpp).
void RegisterPendingActions(ActionTable& table);
// Custom forms: 16, 17, 18, 48, and the property actions 32 and 33.
void RegisterFormActions(ActionTable& table);

}  // namespace vz
