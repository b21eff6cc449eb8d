#include "platform/sim/SimMenus.h"

namespace vz::sim {

namespace {
TraceFields ItemsToJson(const std::vector<MenuItem>& items) {
    TraceFields out = TraceFields::array();
    for (const MenuItem& item : items) {
        if (!item.visible) continue;
        if (item.IsSeparator()) {
            out.push_back("-");
            continue;
        }
        TraceFields j = {
            {"caption", item.caption}, {"checked", item.checked}, {"enabled", item.enabled}};
        if (!item.children.empty()) j["items"] = ItemsToJson(item.children);
        out.push_back(std::move(j));
    }
    return out;
}
}  // namespace

TraceFields MenuToJson(const MenuModel& menu) {
    return ItemsToJson(menu.items);
}

void SimTrayIcon::SetHint(const std::string& hint) {
    hint_ = hint;
    if (visible_ && trace_) trace_->Emit("tray", {{"visible", true}, {"hint", hint_}});
}

void SimTrayIcon::SetMenu(const MenuModel* menu, std::function<void(int32_t)> onChosen) {
    menu_ = menu;
    onChosen_ = std::move(onChosen);
}

void SimTrayIcon::MenuChanged() {
    TraceFields items = menu_ ? MenuToJson(*menu_) : TraceFields::array();
    if (trace_) trace_->Emit("tray_menu", {{"items", items}});
    updates_.push_back(std::move(items));
}

void SimTrayIcon::Show() {
    visible_ = true;
    if (trace_) trace_->Emit("tray", {{"visible", true}, {"hint", hint_}});
}

void SimTrayIcon::Hide() {
    if (visible_ && trace_) trace_->Emit("tray", {{"visible", false}, {"hint", hint_}});
    visible_ = false;
}

int32_t SimMenus::PopupMenu(const MenuModel& menu, Point at) {
    ++popups_;
    int32_t choice = -1;
    if (!choices_.empty()) {
        choice = choices_.front();
        choices_.pop_front();
    }
    if (trace_)
        trace_->Emit("popup",
                     {{"x", at.x}, {"y", at.y}, {"items", MenuToJson(menu)}, {"chosen", choice}});
    return choice;
}

std::unique_ptr<ITrayIcon> SimMenus::CreateTrayIcon() {
    if (!trayHost_) return nullptr;
    return std::make_unique<SimTrayIcon>(trace_);
}

}  // namespace vz::sim
