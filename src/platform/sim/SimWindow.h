#pragma once
// A top-level window of the simulated desktop. It keeps its state (bounds,
// region, visibility, picture) for tests to read and writes each effect to
// the trace as {"ev": ..., "win": name, ...}: win_show, win_hide, move {x, y},
// size {w, h}, region {spans: [[left, right, y]...]} or {full} or {empty},
// win_minimize, win_restore, stay_on_top {on}, taskbar {on}, raise, lower,
// title {text}, paint {w, h, hash} (FNV-1a 64 of the pixels, hex).
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Window.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

class SimDesktop;

class SimWindow : public IWindow {
public:
    SimWindow(SimDesktop& desktop, WindowId id, const WindowOptions& options);
    ~SimWindow() override;

    WindowId Id() const override { return id_; }
    void SetHandler(IWindowHandler* handler) override { handler_ = handler; }
    void SetTitle(const std::string& title) override;
    Rect Bounds() const override { return bounds_; }
    void Move(int32_t left, int32_t top) override;
    void Resize(int32_t width, int32_t height) override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override { return visible_; }
    void Minimize() override;
    void Restore() override;
    bool IsMinimized() const override { return minimized_; }
    void SetStayOnTop(bool on) override;
    bool StaysOnTop() const override { return stayOnTop_; }
    void SetTaskbarButton(bool on) override;
    void BringToFront() override;
    void SendToBack() override;
    void PlaceBehind(WindowId other) override;
    void SetRegion(const Region& region) override;
    const Region& GetRegion() const override { return region_; }
    void SetCursorShape(CursorShape shape) override { cursor_ = shape; }
    Image& Surface() override { return surface_; }
    void Repaint() override;
    void ShowPicture(std::shared_ptr<const Image> picture) override;

    const std::string& Name() const { return name_; }
    const std::string& Title() const { return title_; }
    bool HasTaskbarButton() const { return taskbar_; }
    CursorShape Cursor() const { return cursor_; }
    int PaintCount() const { return paints_; }
    // What the screen shows of this window: the last repainted picture.
    const Image& Shown() const { return shown_; }
    IWindowHandler* Handler() const { return handler_; }

private:
    void Emit(const std::string& ev, const nlohmann::ordered_json& fields = nullptr);

    SimDesktop* desktop_;
    WindowId id_;
    std::string name_;
    std::string title_;
    IWindowHandler* handler_ = nullptr;
    Rect bounds_;
    Region region_ = Region::Full();
    bool visible_ = false;
    bool minimized_ = false;
    bool stayOnTop_ = false;
    bool taskbar_ = false;
    CursorShape cursor_ = CursorShape::Arrow;
    Image surface_;
    Image shown_;
    int paints_ = 0;
    // Hashes of shared pictures already shown: frames come round again and
    // again, and hashing a picture costs more than the rest of a frame step.
    struct KnownPicture {
        std::weak_ptr<const Image> picture;
        std::string hash;
    };
    std::unordered_map<const Image*, KnownPicture> known_;

    friend class SimDesktop;
};

// FNV-1a 64 over the image's size and pixels (little-endian), as 16 hex digits.
std::string ImageHash(const Image& img);

}  // namespace vz::sim
