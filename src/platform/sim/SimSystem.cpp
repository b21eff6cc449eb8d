/*
 * Holds the simulated machine and application state. Mouse buttons and input watching are handed
 * to the SimDesktop, and the application's minimise and restore cascade over the desktop's own
 * windows before telling the state handler.
 */
#include "platform/sim/SimSystem.h"

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimWindow.h"

namespace vz::sim {

uint8_t SimSystemInfo::MouseButtonsHeld() {
    return desktop_.ButtonsHeld();
}

void SimApplication::SetTitle(const std::string& title) {
    title_ = title;
    if (trace_) trace_->Emit("app_title", {{"text", title}});
}

void SimApplication::SetInputWatch(std::function<bool(AppInput)> watch) {
    desktop_.SetInputWatch(std::move(watch));
}

void SimApplication::Minimize() {
    // A repeated call returns early, so the handler fires once per change of state.
    if (minimized_) return;
    minimized_ = true;
    if (trace_) trace_->Emit("app_minimize");
    // Only visible windows the desktop owns are minimised; hidden ones are left alone.
    for (const DesktopWindow& w : desktop_.Windows())
        if (SimWindow* own = desktop_.OwnWindow(w.id); own && own->IsVisible()) own->Minimize();
    if (handler_) handler_(true);
}

void SimApplication::Restore() {
    if (!minimized_) return;
    minimized_ = false;
    if (trace_) trace_->Emit("app_restore");
    for (const DesktopWindow& w : desktop_.Windows())
        if (SimWindow* own = desktop_.OwnWindow(w.id); own && own->IsMinimized()) own->Restore();
    if (handler_) handler_(false);
}

}  // namespace vz::sim
