#include "script/ScriptGuard.h"

#include <algorithm>

namespace vz {

namespace {

constexpr const char* kStoppedByUser = "The script was stopped because it did not respond";
constexpr const char* kStoppedForQuit = "The script was stopped because the program is ending";

}  // namespace

ScriptGuard::ScriptGuard(const Platform& platform)
    : clock_(platform.clock), loop_(platform.loop), dialogs_(platform.dialogs) {}

void ScriptGuard::EnterRun() {
    if (depth_++ > 0) return;
    stopping_ = false;
    if (clock_) heldSince_ = clock_->NowMs();
    if (loop_) turnsSeen_ = loop_->Turns();
}

void ScriptGuard::LeaveRun() {
    if (depth_ > 0 && --depth_ == 0) stopping_ = false;
}

void ScriptGuard::NoteTurns(int64_t now) {
    if (!loop_) return;
    uint64_t turns = loop_->Turns();
    if (turns == turnsSeen_) return;
    turnsSeen_ = turns;
    heldSince_ = now;
}

int64_t ScriptGuard::Remaining() {
    if (depth_ == 0 || !clock_) return kScriptHoldBudgetMs;
    int64_t now = clock_->NowMs();
    NoteTurns(now);
    return kScriptHoldBudgetMs - (now - heldSince_);
}

void ScriptGuard::Look() {
    sinceLook_ = 0;
    if (depth_ == 0) return;
    // A run the user stopped goes on unwinding through whatever caught the
    // error on its way (a frame step does).
    if (stopping_) throw EScriptStopped(kStoppedByUser);
    if (!clock_ || !dialogs_) return;
    if (Remaining() >= 0) return;
    ScriptAnswer answer = dialogs_->AskScriptNotResponding(Title ? Title() : std::string());
    // The question itself handed the thread to the loop; either answer
    // starts the count again.
    heldSince_ = clock_->NowMs();
    if (loop_) turnsSeen_ = loop_->Turns();
    if (loop_ && loop_->QuitRequested()) {
        stopping_ = true;
        throw EScriptStopped(kStoppedForQuit);
    }
    if (answer == ScriptAnswer::Stop) {
        stopping_ = true;
        throw EScriptStopped(kStoppedByUser);
    }
}

void ScriptGuard::Hold(uint32_t ms) {
    if (!loop_) return;
    int64_t left = ms;
    while (left > 0) {
        // Slices end just past the budget, so the question comes on time.
        int64_t slice = std::clamp<int64_t>(Remaining() + 1, 1, left);
        loop_->Sleep(uint32_t(slice));
        left -= slice;
        Look();
    }
}

}  // namespace vz
