#pragma once
// Popup menus and tray icons on the simulated desktop. A popup is traced as
// popup {x, y, items} and answered from a queue of prepared choices (none:
// dismissed, -1). Tray icons keep their state and trace tray {visible, hint}.
#include <deque>
#include <vector>

#include "platform/Menus.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

// The visible items of a menu as JSON: [{"caption","checked","enabled",
// "items"?}...]; separators as "-".
TraceFields MenuToJson(const MenuModel& menu);

class SimTrayIcon : public ITrayIcon {
public:
    explicit SimTrayIcon(TraceWriter* trace) : trace_(trace) {}
    void SetIcon(const Image& icon) override { icon_ = icon; }
    void SetHint(const std::string& hint) override;
    void SetMenu(const MenuModel* menu, std::function<void(int32_t)> onChosen) override;
    // Traced as tray_menu {items}.
    void MenuChanged() override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override { return visible_; }
    // The visible items as the icon was last told them (MenuToJson).
    const std::vector<TraceFields>& MenuUpdates() const { return updates_; }

    const std::string& Hint() const { return hint_; }
    const Image& Icon() const { return icon_; }
    const MenuModel* Menu() const { return menu_; }
    // The user picks an item from the icon's menu.
    void Choose(int32_t id) {
        if (onChosen_) onChosen_(id);
    }

private:
    TraceWriter* trace_;
    Image icon_;
    std::string hint_;
    const MenuModel* menu_ = nullptr;
    std::function<void(int32_t)> onChosen_;
    bool visible_ = false;
    std::vector<TraceFields> updates_;
};

class SimMenus : public IMenus {
public:
    void SetTrace(TraceWriter* trace) { trace_ = trace; }
    int32_t PopupMenu(const MenuModel& menu, Point at) override;
    std::unique_ptr<ITrayIcon> CreateTrayIcon() override;

    // The answer of the next popup (ids are taken in order).
    void QueueChoice(int32_t id) { choices_.push_back(id); }
    int PopupCount() const { return popups_; }
    // A desktop without a tray host: no tray icon can be made.
    void SetTrayHost(bool present) { trayHost_ = present; }

private:
    TraceWriter* trace_ = nullptr;
    bool trayHost_ = true;
    std::deque<int32_t> choices_;
    int popups_ = 0;
};

}  // namespace vz::sim
