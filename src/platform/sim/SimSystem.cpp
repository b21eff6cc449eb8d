#include "platform/sim/SimSystem.h"

#include "platform/sim/SimDesktop.h"

namespace vz::sim {

uint8_t SimSystemInfo::MouseButtonsHeld() {
    return desktop_.ButtonsHeld();
}

void SimApplication::SetTitle(const std::string& title) {
    title_ = title;
    if (trace_) trace_->Emit("app_title", {{"text", title}});
}

void SimApplication::Minimize() {
    if (minimized_) return;
    minimized_ = true;
    if (trace_) trace_->Emit("app_minimize");
    if (handler_) handler_(true);
}

void SimApplication::Restore() {
    if (!minimized_) return;
    minimized_ = false;
    if (trace_) trace_->Emit("app_restore");
    if (handler_) handler_(false);
}

}  // namespace vz::sim
