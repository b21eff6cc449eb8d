#pragma once
// The script runner of one character: runs package scripts action by action
// (with If, Else, While and their ends), raises animation slots and script
// triggers, keeps who started the running script, the arrays scripts made,
// the nesting bound, the guard against scripts that hold the program and the
// headless player's action limit.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/CharacterSignals.h"
#include "package/uZPF.h"
#include "script/ActionTable.h"
#include "script/ScriptGuard.h"

namespace vz {

class CharacterStage;
class ICharacterEvents;
class ScriptTexts;

// Who started the running script.
enum class SenderKind : uint8_t { Window, MenuItem, FormControl };

struct ScriptSender {
    SenderKind Kind = SenderKind::Window;
    int32_t Tag = 0;   // menu items: the package entry's position + 1
    std::string Name;  // form controls: the control's name
};

// An array a script made (New Number Array, New Text Array).
struct ScriptArray {
    std::string Name;  // upper case
    uint8_t Kind = 0;  // 0 numbers, 1 texts
    uint16_t Count = 0;
    std::vector<int32_t> Numbers;
    std::vector<std::string> Texts;
};

// A run ended because nested script starts went deeper than the bound.
class EScriptNesting : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The headless player's guard against scripts that never end: once the
// number of executed actions passes the limit, every further action throws.
class EActionLimit : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Nested script starts deeper than this end the run as an error does.
constexpr int32_t kMaxScriptNesting = 256;

class ScriptRunner {
public:
    ScriptRunner(const Platform& platform, TZPF& package, ScriptTexts& texts,
                 CharacterStage& stage);
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // What every action handler is given; set once the character's parts exist.
    void SetActionContext(ActionContext* context) { context_ = context; }
    void SetEvents(ICharacterEvents* events) { events_ = events; }

    void RunScript(const TZunaScript* script, int32_t context);
    ControlResult ExecuteAction(const TZPFExeAction& action, int32_t context);
    ActionSlots DecodeSlots(const Bytes& params);
    void FireScript(int32_t scriptId, const ScriptSender& sender, const std::string& controlName,
                    const std::string& formName);
    // The script of a slot of the current animation; context as for RunScript.
    void RaiseSlot(Slot slot, int32_t context = -1);
    // Every script whose trigger is this one, in package order.
    void RaiseTrigger(Trigger trigger);
    void PlayByName(const std::string& name);
    void QueuePlayList(const std::string& name);
    // Runs fn as an event of the GUI thread: an error ends it and is shown
    // as the framework's default error message (a script the user stopped
    // ends without one).
    void RunEvent(const std::function<void()>& fn);
    int32_t Random(int32_t n);

    // The variable at a position of the package's list; null for -1 or none.
    TZunaVariable* VariableAt(int32_t position);
    // Every script assignment goes through here (so it can be observed).
    void AssignVariable(TZunaVariable& variable, const ZunaValue& value);
    // Finds the last-created array with the name (ignoring case); null when none.
    ScriptArray* FindArray(const std::string& name);
    std::vector<ScriptArray>& Arrays() { return arrays_; }

    // Asks the user about scripts that hold the GUI thread too long.
    ScriptGuard& Guard() { return guard_; }

    const ScriptSender& Sender() const { return sender_; }
    const std::string& SenderForm() const { return senderForm_; }
    const std::string& SenderControl() const { return senderControl_; }

    // The headless player's guard: stop after this many more actions (0:
    // never); the count starts again.
    void LimitActions(uint64_t maxActions) {
        maxActions_ = maxActions;
        actionCount_ = 0;
        halted_ = false;
    }
    uint64_t ActionCount() const { return actionCount_; }
    bool Halted() const { return halted_; }
    // Stops every further action, as the action limit does (the headless
    // player's run has reached its end).
    void Halt() { halted_ = true; }

private:
    void DecodeItems(MemoryStream& s, ActionSlots& slots);

    const Platform& platform_;
    TZPF& package_;
    ScriptTexts& texts_;
    CharacterStage& stage_;
    ActionContext* context_ = nullptr;
    ICharacterEvents* events_ = nullptr;
    ScriptSender sender_;
    std::string senderForm_;
    std::string senderControl_;
    std::vector<ScriptArray> arrays_;
    ScriptGuard guard_;
    int32_t nesting_ = 0;
    uint64_t actionCount_ = 0;
    uint64_t maxActions_ = 0;
    bool halted_ = false;
    bool limitReported_ = false;
};

}  // namespace vz
