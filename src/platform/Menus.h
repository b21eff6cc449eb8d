#pragma once
// Popup menus and the notification-area (tray) icon. The core owns a plain
// menu model; a backend shows it and reports the chosen item.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace vz {

struct MenuItem {
    int32_t id = 0;       // unique within a menu; what PopupMenu returns
    std::string caption;  // 8-bit; "-" is a separator
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    std::optional<Image> image;
    std::vector<MenuItem> children;  // a submenu when not empty

    bool IsSeparator() const { return caption == "-"; }
};

struct MenuModel {
    std::vector<MenuItem> items;
};

// Finds the item with the given id anywhere in a menu; null when absent.
MenuItem* FindMenuItem(MenuModel& menu, int32_t id);

// The desktop shows at most this many bytes of a tray icon's hint; the
// launcher cuts longer titles so every backend shows the same text.
constexpr size_t kTrayHintMaxLength = 63;

class ITrayIcon {
public:
    virtual ~ITrayIcon() = default;
    virtual void SetIcon(const Image& icon) = 0;
    virtual void SetHint(const std::string& hint) = 0;
    // The menu shown on a right click; menu must outlive the icon or be reset.
    // onChosen receives the chosen item's id.
    virtual void SetMenu(const MenuModel* menu, std::function<void(int32_t)> onChosen) = 0;
    // The menu's items, captions or marks changed. Some tray hosts read the
    // whole menu ahead of showing it, so the icon must offer it current.
    virtual void MenuChanged() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
};

class IMenus {
public:
    virtual ~IMenus() = default;
    // Shows menu at a screen point and waits (running the event loop) until
    // the user chooses; returns the chosen item's id, or -1 when dismissed.
    virtual int32_t PopupMenu(const MenuModel& menu, Point at) = 0;
    // Null when the desktop has no tray host to show an icon in: nothing
    // could bring a hidden character back through it.
    virtual std::unique_ptr<ITrayIcon> CreateTrayIcon() = 0;
};

}  // namespace vz
