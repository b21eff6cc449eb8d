#pragma once
// Desktop queries on X11: the screen and work area from Qt, the other
// programs' windows, their order and the foreground window through EWMH, so
// they work under any EWMH window manager.
#include "platform/Desktop.h"

namespace vz::qt {

class QtDesktop : public IDesktop {
public:
    Rect Screen() override;
    Rect WorkArea() override;
    Point CursorPos() override;
    std::vector<DesktopWindow> Windows() override;
    std::optional<DesktopWindow> Window(WindowId id) override;
    WindowId Foreground() override;
    WindowId Below(WindowId id) override;
    WindowId FindByTitle(const std::string& title) override;
    void RestoreWindow(WindowId id) override;
    void ActivateWindow(WindowId id) override;
    void RedrawAll() override;
};

}  // namespace vz::qt
