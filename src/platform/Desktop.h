#pragma once
// What the player may ask about the desktop around it: the screen, the work
// area, the pointer and the other programs' top-level windows.
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Window.h"

namespace vz {

struct DesktopWindow {
    WindowId id = 0;
    std::string title;  // 8-bit, converted from the desktop's text
    Rect rect;          // outer rectangle on the screen
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
};

class IDesktop {
public:
    virtual ~IDesktop() = default;

    // The whole (virtual) screen; left and top are usually 0.
    virtual Rect Screen() = 0;
    // The screen minus panels and taskbars.
    virtual Rect WorkArea() = 0;
    virtual Point CursorPos() = 0;

    // Every top-level window, the player's own included, top of the
    // stacking order first.
    virtual std::vector<DesktopWindow> Windows() = 0;
    virtual std::optional<DesktopWindow> Window(WindowId id) = 0;
    // The window that has the keyboard focus; 0 when none.
    virtual WindowId Foreground() = 0;
    // The next window below id in the stacking order; 0 when none.
    virtual WindowId Below(WindowId id) = 0;
    // The first top-level window whose title is exactly title; 0 when none.
    virtual WindowId FindByTitle(const std::string& title) = 0;

    // Another program's window: restore it from minimised, or raise and focus it.
    virtual void RestoreWindow(WindowId id) = 0;
    virtual void ActivateWindow(WindowId id) = 0;

    // Asks the desktop to repaint everything (no trace of a shaped window stays).
    virtual void RedrawAll() = 0;
};

}  // namespace vz
