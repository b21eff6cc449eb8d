/*
 * Keeps the rules that threaded timers share. Changing a property stops the pending wait and may
 * start a new one; Arm decides whether a wait may start; RunTick runs the handler and then waits
 * again, unless the handler destroyed the timer.
 */
#include "platform/ThreadedTimerBase.h"

#include <algorithm>

namespace vz {

void ThreadedTimerBase::SetInterval(uint32_t ms) {
    if (kind_ == ThreadedTimerKind::Mixer) {
        SetEnabled(false);
        interval_ = std::min<uint32_t>(ms, 0xFFFF);
        return;
    }
    bool was = enabled_;
    SetEnabled(false);
    interval_ = ms;
    SetEnabled(was);
}

void ThreadedTimerBase::SetEnabled(bool on) {
    enabled_ = on;
    StopWait();
    if (on) Arm();
}

void ThreadedTimerBase::Arm() {
    if (inTick_ || !enabled_) return;  // a running tick waits again on return
    if (interval_ == 0 && (kind_ != ThreadedTimerKind::Plain || !allowZero_)) return;
    StartWait();
}

void ThreadedTimerBase::RunTick() {
    if (!enabled_) return;
    inTick_ = true;
    auto alive = alive_;
    auto handler = handler_;  // the handler may destroy this timer
    if (handler) handler();
    // The handler destroyed this timer, so no member may be touched any more; alive is a copy of
    // the shared flag and is still valid.
    if (!*alive) return;
    inTick_ = false;
    if (enabled_) Arm();
}

}  // namespace vz
