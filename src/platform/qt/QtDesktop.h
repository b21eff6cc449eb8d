#pragma once
// Desktop queries on X11: the screen and work area from Qt, the other
// programs' windows, their order and the foreground window through EWMH, so
// they work under any EWMH window manager.
#include <memory>
#include <optional>

#include "platform/Desktop.h"

namespace vz::qt {

class QtDesktop : public IDesktop {
public:
    QtDesktop();
    ~QtDesktop() override;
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

private:
    std::optional<Rect> PublishedWorkArea();
    // The work area is asked for at every move of a character; it is read
    // from the server again only after the window manager changed it.
    std::shared_ptr<std::optional<Rect>> workArea_ = std::make_shared<std::optional<Rect>>();
    bool workAreaWatched_ = false;
};

}  // namespace vz::qt
