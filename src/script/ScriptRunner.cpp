/*
 * Runs a package's scripts. RunScript walks an action list, calls ExecuteAction for each step, and
 * moves its position by the ControlResult the handler returns for If, Else, While and loop exits.
 * Each action first passes the action limit and the guard's check, then its parameters are decoded
 * into slots and handed to the handler from ActionTable. Scripts start by id through FireScript,
 * which records the sender, or by slot or trigger. RunEvent catches what a run throws at the end
 * of its event, and playing by name resolves animation names, random forms and play lists through
 * the stage.
 */
#include "script/ScriptRunner.h"

#include <algorithm>
#include <exception>

#include "data/TextRules.h"
#include "data/WireStream.h"
#include "display/CharacterStage.h"
#include "script/CharacterPorts.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

// Bytes that follow each parameter tag.
enum class TagValue { None, Int32, Text, Byte, VarRef, Template, Formula, VarValue };

// A tag not listed carries no bytes and leaves its slot empty, yet still uses up a slot.
TagValue TagKind(int32_t tag) {
    switch (tag) {
        case 0: case 8: case 12: case 21: case 26: return TagValue::Int32;
        case 1: case 2: case 5: case 6: case 17: case 27: return TagValue::Text;
        case 7: case 9: case 19: case 22: case 23: case 24: case 25: case 28: return TagValue::Byte;
        case 13: case 14: case 18: return TagValue::VarRef;
        case 15: case 20: return TagValue::Template;
        case 16: return TagValue::Formula;
        case 65535: return TagValue::VarValue;
        default: return TagValue::None;
    }
}

// Ends every run nested in the current one, counting depth both ways.
struct NestingGuard {
    // The limit is checked before counting, so at most kMaxScriptNesting runs or plays nest; the
    // destructor undoes the count on every exit, exceptions included.
    explicit NestingGuard(int32_t& depth) : depth_(depth) {
        if (depth_ >= kMaxScriptNesting)
            throw EScriptNesting("Scripts started each other too deeply");
        ++depth_;
    }
    ~NestingGuard() { --depth_; }
    int32_t& depth_;
};

// One script run as the guard sees it.
struct GuardedRun {
    // Pairing EnterRun with LeaveRun in the destructor keeps the guard's depth balanced when a run
    // throws.
    explicit GuardedRun(ScriptGuard& guard) : guard_(guard) { guard_.EnterRun(); }
    ~GuardedRun() { guard_.LeaveRun(); }
    GuardedRun(const GuardedRun&) = delete;
    GuardedRun& operator=(const GuardedRun&) = delete;
    ScriptGuard& guard_;
};

// Position of the Else or End If that matches an If just before start.
size_t FindElseOrEndIf(const TZPFActionList& list, size_t start) {
    // Codes as used here: 27 opens an If, 28 is Else and 29 is End If. A nested If raises depth,
    // so only an Else or End If at depth 0 matches. Example: for "If B, Else, End If, Else" after
    // the outer If, the last Else is returned. With no match the list's size is returned, which
    // ends the run.
    int32_t depth = 0;
    for (size_t p = start; p < list.size(); ++p) {
        int32_t code = list[p].code;
        if (code == 27) {
            ++depth;
        } else if (code == 28) {
            if (depth == 0) return p;
        } else if (code == 29) {
            if (depth == 0) return p;
            --depth;
        }
    }
    return list.size();
}

// Position of the End While that matches a While just before start.
size_t FindEndWhile(const TZPFActionList& list, size_t start) {
    // Code 30 opens a nested block that must be closed by its own 31 before a 31 at depth 0
    // matches.
    int32_t depth = 0;
    for (size_t p = start; p < list.size(); ++p) {
        int32_t code = list[p].code;
        if (code == 30) {
            ++depth;
        } else if (code == 31) {
            if (depth == 0) return p;
            --depth;
        }
    }
    return list.size();
}

}  // namespace

ScriptRunner::ScriptRunner(const Platform& platform, TZPF& package, ScriptTexts& texts,
                           CharacterStage& stage)
    : platform_(platform), package_(package), texts_(texts), stage_(stage), guard_(platform) {
    guard_.Title = [this] { return package_.Title; };
}

// --- parameters

ActionSlots ScriptRunner::DecodeSlots(const Bytes& params) {
    ActionSlots slots;
    MemoryStream s(params);
    // Every item takes the next slot; items past the fifth are not read.
    // A block cut short inside an item ends the decoding; that slot stays empty.
    try {
        // An EStreamReadError from a short block is swallowed, so the slots filled before it are
        // still used.
        DecodeItems(s, slots);
    } catch (const EStreamReadError&) {
    }
    return slots;
}

void ScriptRunner::DecodeItems(MemoryStream& s, ActionSlots& slots) {
    size_t next = 0;
    // Each tag takes four bytes; with fewer left, decoding ends quietly.
    while (next < slots.values.size() && s.Remaining() >= 4) {
        int32_t tag = ReadInt32(s);
        ZunaValue& slot = slots.values[next++];
        switch (TagKind(tag)) {
            case TagValue::Int32: slot = ReadInt32(s); break;
            case TagValue::Text: slot = ReadString(s); break;
            case TagValue::Byte: slot = int32_t(ReadByte(s)); break;
            case TagValue::VarRef: slot = package_.VariableIndexById(ReadInt32(s)); break;
            case TagValue::Template: slot = texts_.ExpandTemplate(ReadString(s)); break;
            case TagValue::Formula: slot = texts_.EvaluateFormula(ReadString(s)); break;
            case TagValue::VarValue:
                // An unknown variable id leaves the slot empty.
                if (TZunaVariable* v = package_.VariableById(ReadInt32(s))) slot = v->CurrentValue();
                break;
            case TagValue::None: break;
        }
    }
}

// --- runner

ControlResult ScriptRunner::ExecuteAction(const TZPFExeAction& action, int32_t context) {
    // Once the limit has been hit, each further action throws at once without being counted.
    if (halted_) throw EActionLimit("Stopped after too many actions");
    ++actionCount_;
    // maxActions_ 0 means no limit; with a limit of 100, the 101st action sets halted_ and throws.
    if (maxActions_ != 0 && actionCount_ > maxActions_) {
        halted_ = true;
        throw EActionLimit("Stopped after " + std::to_string(maxActions_) + " actions");
    }
    // The guard may throw EScriptStopped here, before any handler runs.
    guard_.Check();
    ActionHandler handler = ActionTable::Instance().Find(action.code);
    // An unknown code, or no context, does nothing and the run goes on.
    if (!handler || !context_) return ControlResult::Continue;
    ActionSlots slots = DecodeSlots(action.params);
    return handler(*context_, slots, action, context);
}

void ScriptRunner::RunScript(const TZunaScript* script, int32_t context) {
    if (!script) return;
    NestingGuard guard(nesting_);
    GuardedRun run(guard_);
    const TZPFActionList& list = script->Actions;
    size_t position = 0;
    int32_t takenIfs = 0;
    std::vector<size_t> loopStack;
    while (position < list.size()) {
        // An Else reached after a taken If: skip to just after its End If.
        if (takenIfs > 0 && list[position].code == 28) {
            int32_t depth = takenIfs;
            ++position;
            while (takenIfs <= depth && position < list.size()) {
                if (list[position].code == 27) ++depth;
                if (list[position].code == 29) --depth;
                ++position;
            }
        }
        if (position >= list.size()) break;
        switch (ExecuteAction(list[position], context)) {
            case ControlResult::IfTaken: ++takenIfs; break;
            // A false If jumps to its Else or End If; the increment at the end of the loop then
            // starts just after it.
            case ControlResult::IfSkipped: position = FindElseOrEndIf(list, position + 1); break;
            // The While's own position is kept for the LoopBack of its End While.
            case ControlResult::LoopEnter: loopStack.push_back(position); break;
            case ControlResult::BreakLoop:
                // The loop is left for good: its While must not be returned to
                // by an enclosing loop's End While.
                if (!loopStack.empty()) loopStack.pop_back();
                position = FindEndWhile(list, position + 1);
                break;
            // A While whose condition is false jumps past its End While and pushes nothing.
            case ControlResult::LoopSkip: position = FindEndWhile(list, position + 1); break;
            case ControlResult::LoopBack:
                if (!loopStack.empty()) {
                    // Returning to the While runs its test again, which pushes its position anew.
                    position = loopStack.back() - 1;  // wraps for 0; += 1 below restores it
                    loopStack.pop_back();
                }
                break;
            // Setting the position to the size ends the run.
            case ControlResult::StopScript: position = list.size(); break;
            case ControlResult::Continue: break;
        }
        ++position;
    }
}

void ScriptRunner::FireScript(int32_t scriptId, const ScriptSender& sender,
                              const std::string& controlName, const std::string& formName) {
    // A negative id, or an id with no script, does nothing; otherwise the sender and names are set
    // before the run and stay set after it.
    if (scriptId < 0) return;
    TZunaScript* script = package_.ScriptById(scriptId);
    if (!script) return;
    sender_ = sender;
    senderForm_ = formName;
    senderControl_ = controlName;
    RunScript(script, -1);
}

void ScriptRunner::RaiseSlot(Slot slot, int32_t context) {
    // The script is the one the player's current animation holds for that slot.
    TZunaScript* script = package_.SlotScript(stage_.Player().Animation(), int32_t(slot));
    if (!script) return;
    if (events_) events_->OnSlot(int32_t(slot), script->Id);
    RunScript(script, context);
}

void ScriptRunner::RaiseTrigger(Trigger trigger) {
    auto n = int32_t(trigger);
    // By position: a script run here cannot change the list, but a position
    // stays valid whatever happens.
    for (size_t i = 0; i < package_.Scripts.size(); ++i) {
        const TZunaScript& script = *package_.Scripts[i];
        if (script.Trigger != n) continue;
        int32_t id = script.Id;
        if (events_) events_->OnTrigger(n, id);
        FireScript(id, ScriptSender{}, "", "");
    }
}

void ScriptRunner::RunEvent(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const EActionLimit& e) {
        // The limit is reported once only; the player's animation and the stage clock are stopped
        // as well.
        if (events_ && !limitReported_) events_->OnScriptError(e.what());
        limitReported_ = true;
        stage_.Player().StopAnimation();
        stage_.StopClock();
    } catch (const EScriptStopped& e) {
        // The user chose this; no message about it.
        guard_.Unwound();
        // Clearing the stop lets the next event run normally; only the error hook hears of it.
        if (events_) events_->OnScriptError(e.what());
    } catch (const std::exception& e) {
        if (events_) events_->OnScriptError(e.what());
        // Any other error is also shown to the user as an error message.
        platform_.dialogs->ShowMessage(e.what(), MessageKind::Error);
    }
}

int32_t ScriptRunner::Random(int32_t n) {
    return platform_.random->Below(n);
}

// --- playing by name

void ScriptRunner::PlayByName(const std::string& name) {
    // Each name resolved here counts as one nesting level, including names reached through a
    // random play list.
    NestingGuard guard(nesting_);  // a play list may name its own random form
    int32_t index = package_.AnimationIndexByName(name);
    if (index >= 0) {
        stage_.PlayAnimation(0, 0, index);
        return;
    }
    std::string n = UpperText(name);
    // The 9-character prefix and the last two characters are cut, so "<<random:idle>>" looks for
    // play list "IDLE"; each play list of that name plays one random item.
    if (n.size() >= 11 && n.compare(0, 9, "<<RANDOM:") == 0) {
        std::string group = n.substr(9, n.size() - 11);
        for (size_t i = 0; i < package_.PlayLists.size(); ++i) {
            const TPlayList& list = package_.PlayLists[i];
            if (UpperText(list.Name) != group || list.Items.empty()) continue;
            // The item count is capped at INT32_MAX so it fits Random's argument.
            int32_t r = Random(int32_t(std::min<size_t>(list.Items.size(), INT32_MAX)));
            std::string item = list.Items[size_t(r)];
            PlayByName(item);
        }
    } else if (n == "<RANDOM FROM ALL EVENT>") {
        // Any animation of the package, chosen by index.
        stage_.PlayAnimation(0, 0, Random(int32_t(package_.Animations.size())));
    } else if (n == "<RANDOM FROM SAME EVENT>") {
        TZunaEvent* current = stage_.CurrentAnimation();
        // Uses the current animation's Kind, or 0 when none is playing.
        stage_.PlayAnimation(current ? current->Kind : 0, 0, -1);
    }
}

void ScriptRunner::QueuePlayList(const std::string& name) {
    std::vector<std::string>& pending = stage_.PendingAnimations();
    for (size_t i = 0; i < package_.PlayLists.size(); ++i) {
        const TPlayList& list = package_.PlayLists[i];
        if (!SameName(list.Name, name) || list.Items.empty()) continue;
        size_t n = list.Items.size();
        std::vector<size_t> order;
        order.reserve(n);
        // Mode 1 draws a random order by drawing again until each index has been taken once, so 3
        // items may come out as 2, 0, 1; other modes keep list order.
        if (list.Mode == 1) {
            std::vector<bool> drawn(n, false);
            while (order.size() < n) {
                auto r = size_t(Random(int32_t(std::min<size_t>(n, INT32_MAX))));
                if (drawn[r]) continue;
                drawn[r] = true;
                order.push_back(r);
            }
        } else {
            for (size_t k = 0; k < n; ++k) order.push_back(k);
        }
        // Items go behind anything already pending. The front is copied before it is played, and
        // emptiness is checked again before it is erased.
        for (size_t k : order) pending.push_back(list.Items[k]);
        std::string first = pending.front();
        PlayByName(first);
        if (!pending.empty()) pending.erase(pending.begin());
    }
}

// --- variables and arrays

TZunaVariable* ScriptRunner::VariableAt(int32_t position) {
    return package_.VariableAt(position);
}

void ScriptRunner::AssignVariable(TZunaVariable& variable, const ZunaValue& value) {
    variable.Assign(value);
    // The events hook sees the variable's text as it stands after the assignment.
    if (events_) events_->OnVariable(variable.Name, variable.AsText());
}

ScriptArray* ScriptRunner::FindArray(const std::string& name) {
    // The search goes newest first, so a later array with the same name hides an older one.
    for (auto it = arrays_.rbegin(); it != arrays_.rend(); ++it)
        if (SameName(it->Name, name)) return &*it;
    return nullptr;
}

}  // namespace vz
