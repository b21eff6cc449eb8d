#pragma once
// A top-level window of the player on X11: a frameless Qt widget that paints
// its Image surface, cut to its Region with XShape. Stay-on-top and the
// taskbar button are EWMH states, so changing them never recreates the
// window (Qt's own flags would).
#include <QPoint>
#include <memory>
#include <optional>

#include "platform/Window.h"

class QRect;
class QWidget;
class QWindow;

namespace vz::qt {

namespace x11 {
class WindowPainter;
}

class SurfaceWidget;

class QtWindow : public IWindow {
public:
    // A host makes the window a child of that (foreign) window.
    explicit QtWindow(const WindowOptions& options, QWindow* host = nullptr);
    ~QtWindow() override;

    WindowId Id() const override;
    void SetHandler(IWindowHandler* handler) override;
    void SetTitle(const std::string& title) override;
    Rect Bounds() const override;
    void Move(int32_t left, int32_t top) override;
    void Resize(int32_t width, int32_t height) override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    void Minimize() override;
    void Restore() override;
    bool IsMinimized() const override;
    void SetStayOnTop(bool on) override;
    bool StaysOnTop() const override { return stayOnTop_; }
    void SetTaskbarButton(bool on) override;
    void BringToFront() override;
    void SendToBack() override;
    void PlaceBehind(WindowId other) override;
    void SetRegion(const Region& region) override;
    const Region& GetRegion() const override { return region_; }
    void SetCursorShape(CursorShape shape) override;
    Image& Surface() override;
    void Repaint() override;
    void ShowPicture(std::shared_ptr<const Image> picture) override;

    // How many times the X shape was actually changed (tests and benchmarks
    // check that an unchanged shape costs nothing).
    uint64_t ShapeChanges() const { return shapeChanges_; }
    // How many shown pictures were sent to the X server; 0 when the window
    // paints through Qt.
    uint64_t PictureUploads() const;
    // Whether the window draws with Xlib (true on a 24-bit X11 display).
    bool DrawsNatively() const { return painter_ != nullptr; }

private:
    void ApplyShape();
    void ApplyStates(bool mapped);
    void Paint(const QRect& area);
    void HoldPlace();

    SurfaceWidget* widget_;  // deleted later: it may be inside its own event handler
    std::unique_ptr<x11::WindowPainter> painter_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    // What the window shows: the shared picture when there is one, else the
    // surface. Asking for the surface turns the picture into it.
    std::shared_ptr<const Image> picture_;
    Image surface_;
    Region region_ = Region::Full();
    bool stayOnTop_ = false;
    bool taskbarButton_ = false;
    uint64_t shapeChanges_ = 0;
    std::optional<QPoint> placed_;  // where the core last put the window
};

class QtWindowFactory : public IWindowFactory {
public:
    QtWindowFactory();
    ~QtWindowFactory() override;
    std::unique_ptr<IWindow> CreateWindow(const WindowOptions& options) override {
        return std::make_unique<QtWindow>(options, host_.get());
    }
    // Every window made from now on plays inside another program's window
    // (a saver daemon's), over a black background; false when there is no
    // such window.
    bool HostIn(WindowId window);
    // A saver without a daemon plays on a black screen of its own: a window
    // over the whole desktop, undecorated and above panels (no window
    // manager handles it), holding the keyboard so that a key reaches the
    // saver wherever the focus was. Every window made from now on plays
    // inside it. False when it could not be made.
    bool CoverScreen();

private:
    std::unique_ptr<QWidget> cover_;  // outlives host_, which may stand for it
    std::unique_ptr<QWindow> host_;
};

}  // namespace vz::qt
