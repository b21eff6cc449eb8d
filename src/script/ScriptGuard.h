#pragma once
// The guard against a script that keeps the program to itself. All scripts
// run on the GUI thread, so a loop that never ends (with or without Wait)
// freezes the character: no frames, no clicks, no menu. The guard decides
// when the user is asked about it; the platform only shows the question.
//
// The rule: a script run, with every run nested in it, may hold the GUI
// thread for kScriptHoldBudgetMs. The time counts from the start of the
// outermost run, or from the last time the event loop turned inside it (an
// HTTP transfer, a modal form or a message box hands the thread back), so
// waiting for the network or the user never counts. Wait counts: it blocks
// the thread. Once more than the budget is spent, the next action (or the running
// Wait) asks "not responding": Stop ends the run as an error does, Wait gives
// a fresh budget. A script that returns within its budget is never asked
// about, however many short Waits it makes.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/Platform.h"

namespace vz {

// How long a script may hold the GUI thread before the user is asked.
constexpr int64_t kScriptHoldBudgetMs = 5000;
// Actions between two looks at the clock: plain actions take tens of
// nanoseconds, a look about as long; a few microseconds late is on time.
constexpr uint32_t kActionsPerLook = 64;

// The user stopped a script that did not respond (or the program is ending
// under it). Unwinds the run as an error does, without an error message.
class EScriptStopped : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScriptGuard {
public:
    // dialogs, loop and clock may be null: then nothing is ever asked.
    explicit ScriptGuard(const Platform& platform);

    // The title the question names; read when it is asked.
    std::function<std::string()> Title;

    // Around every script run: the outermost one starts the budget, and a
    // stop the user chose lasts until the outermost run has unwound.
    void EnterRun();
    void LeaveRun();
    // Between actions: asks the question once the budget is spent (looking
    // at the clock every kActionsPerLook actions); throws EScriptStopped when
    // the answer is Stop.
    void Check() {
        if (depth_ == 0) return;
        if (stopping_ || ++sinceLook_ >= kActionsPerLook) Look();
    }
    // Blocks the thread for ms as Wait does, asking meanwhile when the budget
    // runs out (a long Wait can be stopped, too).
    void Hold(uint32_t ms);
    // The error reached its event's end: the next event runs normally.
    void Unwound() { stopping_ = false; }

    bool Running() const { return depth_ > 0; }
    // Milliseconds left of the budget, below 0 once it is overdrawn (the
    // whole budget outside a run).
    int64_t Remaining();

private:
    // Asks when the budget is overdrawn.
    void Look();
    // Starts a fresh budget when the loop turned since the last look.
    void NoteTurns(int64_t now);

    IClock* clock_;
    IEventLoop* loop_;
    IDialogs* dialogs_;
    int32_t depth_ = 0;
    int64_t heldSince_ = 0;
    uint64_t turnsSeen_ = 0;
    uint32_t sinceLook_ = 0;
    bool stopping_ = false;
};

}  // namespace vz
