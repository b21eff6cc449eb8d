#pragma once
// Top-level windows of the player: the character, its balloon, canvases and
// form pictures. Each is borderless, shaped by a Region and paints an Image.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace vz {

// Identifies a top-level window on the desktop (ours or another program's);
// 0 is no window. Stable for the window's life.
using WindowId = uint64_t;

enum class MouseButton : uint8_t { None, Left, Right, Middle };

// Bits of MouseEvent::held.
enum MouseButtonBit : uint8_t { kLeftHeld = 1, kRightHeld = 2, kMiddleHeld = 4 };

struct MouseEvent {
    MouseButton button = MouseButton::None;  // the button that changed (None for moves)
    uint8_t held = 0;                        // MouseButtonBit set after the event
    Point local;                             // in window pixels
    Point screen;                            // in screen pixels
};

// Everything a window reports. Calls arrive on the GUI thread. A double click
// arrives as press, release, double click, release: the second press is the
// double click. Presses reach a window only inside its region; after a press
// the window keeps receiving moves and the release even outside it.
class IWindowHandler {
public:
    virtual ~IWindowHandler() = default;
    virtual void OnMousePress(const MouseEvent&) {}
    virtual void OnMouseRelease(const MouseEvent&) {}
    virtual void OnMouseMove(const MouseEvent&) {}
    virtual void OnDoubleClick(const MouseEvent&) {}
    // Windows virtual-key codes, whatever the backend's own key numbers are.
    virtual void OnKeyDown(int32_t virtualKey) { (void)virtualKey; }
    virtual void OnKeyUp(int32_t virtualKey) { (void)virtualKey; }
    virtual void OnActivate() {}
    // The user asked to close the window (window manager, keyboard); the
    // window stays until its owner destroys or hides it.
    virtual void OnCloseRequest() {}
};

enum class CursorShape : uint8_t { Arrow, HandPoint };

struct WindowOptions {
    std::string name;  // for traces and debugging; never shown
    bool taskbarButton = false;
    bool stayOnTop = false;
};

class IWindow {
public:
    virtual ~IWindow() = default;

    virtual WindowId Id() const = 0;
    virtual void SetHandler(IWindowHandler* handler) = 0;
    virtual void SetTitle(const std::string& title) = 0;

    // Position and size in screen pixels (the window has no frame).
    virtual Rect Bounds() const = 0;
    virtual void Move(int32_t left, int32_t top) = 0;
    // Resizing also resizes the surface (new area transparent black).
    virtual void Resize(int32_t width, int32_t height) = 0;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    virtual bool IsMinimized() const = 0;

    virtual void SetStayOnTop(bool on) = 0;
    virtual bool StaysOnTop() const = 0;
    virtual void SetTaskbarButton(bool on) = 0;
    // Raises the window above its peers and makes it the foreground window.
    virtual void BringToFront() = 0;
    virtual void SendToBack() = 0;
    // Puts the window directly below another top-level window in the window
    // order (within its own layer: a window that stays on top stays above
    // ordinary ones). Does not change the foreground window.
    virtual void PlaceBehind(WindowId other) = 0;

    virtual void SetRegion(const Region& region) = 0;
    virtual const Region& GetRegion() const = 0;
    virtual void SetCursorShape(CursorShape shape) = 0;

    // The picture the window shows, as big as the window. Draw into it, then
    // call Repaint to put it on screen.
    virtual Image& Surface() = 0;
    virtual void Repaint() = 0;
    // Puts a finished picture on screen without copying it: the window shares
    // it with the caller, and a backend may keep it on the display server for
    // as long as the caller holds it, so showing the same picture again costs
    // next to nothing. Afterwards Surface() holds this picture (at its size).
    virtual void ShowPicture(std::shared_ptr<const Image> picture) = 0;
};

class IWindowFactory {
public:
    virtual ~IWindowFactory() = default;
    // Created hidden at (0, 0) with size 0 x 0 and the full region.
    virtual std::unique_ptr<IWindow> CreateWindow(const WindowOptions& options) = 0;
};

}  // namespace vz
