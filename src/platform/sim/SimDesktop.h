#pragma once
// The virtual desktop: a screen with a work area, a pointer, the player's own
// windows and other programs' windows in one stacking order, and the
// foreground window. Input given to it (by the runner or a test) reaches the
// player's windows as the real desktop would deliver it: presses go to the
// top-most window whose shape contains the point (transparent pixels let
// them through to what lies below), moves and the release follow the window
// that got the press, keys go to the foreground window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Window.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

class SimScheduler;
class SimWindow;

class SimDesktop : public IDesktop, public IWindowFactory {
public:
    explicit SimDesktop(SimScheduler& clock);
    ~SimDesktop() override;

    void SetTrace(TraceWriter* trace) { trace_ = trace; }
    TraceWriter* Trace() const { return trace_; }
    SimScheduler& Clock() { return clock_; }

    // --- setting the scene. Default: 1024 x 768 with a 40-pixel taskbar at the
    // bottom (work area bottom 728), pointer at (0, 0), no other windows.
    void SetScreen(int32_t width, int32_t height);
    void SetWorkArea(const Rect& r) { workArea_ = r; }
    void SetWorkAreaBottom(int32_t bottom) { workArea_.bottom = bottom; }
    // Adds another program's window on top of the stacking order (below
    // stay-on-top windows); returns its id.
    WindowId AddWindow(const DesktopWindow& w);
    void RemoveWindow(WindowId id);
    // Replaces a foreign window's description (id kept).
    void UpdateWindow(const DesktopWindow& w);
    void SetForeground(WindowId id);
    // Reads other programs' windows from JSON text (see docs in the .cpp);
    // throws std::runtime_error with a readable message on bad input.
    void LoadWindowsJson(const std::string& text);
    void LoadWindowsFile(const std::string& path);

    // --- IDesktop
    Rect Screen() override { return screen_; }
    Rect WorkArea() override { return workArea_; }
    Point CursorPos() override { return cursor_; }
    std::vector<DesktopWindow> Windows() override;
    std::optional<DesktopWindow> Window(WindowId id) override;
    WindowId Foreground() override { return foreground_; }
    WindowId Below(WindowId id) override;
    WindowId FindByTitle(const std::string& title) override;
    void RestoreWindow(WindowId id) override;
    void ActivateWindow(WindowId id) override;
    void RedrawAll() override;

    // --- IWindowFactory
    std::unique_ptr<IWindow> CreateWindow(const WindowOptions& options) override;

    // --- input, in screen coordinates
    void MoveCursor(Point p);
    void Press(Point p, MouseButton button);
    void Release(Point p, MouseButton button);
    void Click(Point p, MouseButton button);
    // press, release, double click, release
    void DoubleClick(Point p, MouseButton button);
    void KeyDown(int32_t virtualKey);
    void KeyUp(int32_t virtualKey);
    // The user closes the foreground window (when it is one of ours).
    void CloseRequest(WindowId id);
    uint8_t ButtonsHeld() const { return held_; }
    // Sees the input that reaches our windows first (the application's
    // watch); answering true keeps it from the window.
    void SetInputWatch(std::function<bool(AppInput)> watch) { watch_ = std::move(watch); }

    // The player's window at the top of the order whose shape contains p.
    SimWindow* HitTest(Point p);
    SimWindow* OwnWindow(WindowId id);
    int RedrawCount() const { return redraws_; }

    // Used by SimWindow.
    void Emit(const std::string& ev, const TraceFields& fields);
    void Raise(WindowId id);
    void Lower(WindowId id);
    // Directly below `other`, as far as the stay-on-top layers allow.
    void PlaceBelow(WindowId id, WindowId other);
    // Re-sorts a window after its stay-on-top state changed.
    void Restack(WindowId id);
    // The window can no longer have the focus (hidden, minimised, gone).
    void Unfocus(WindowId id);
    void Detach(SimWindow* w);

private:
    struct Entry {
        DesktopWindow info;  // for own windows, refreshed on demand
        SimWindow* own = nullptr;
        bool topmost = false;
    };
    Entry* Find(WindowId id);
    DesktopWindow Describe(const Entry& e) const;
    void InsertOnTop(Entry e);
    void ScheduleEvents(const nlohmann::json& events);
    bool Watched(AppInput input);

    SimScheduler& clock_;
    TraceWriter* trace_ = nullptr;
    Rect screen_{0, 0, 1024, 768};
    Rect workArea_{0, 0, 1024, 728};
    Point cursor_;
    std::vector<Entry> order_;  // top first
    WindowId foreground_ = 0;
    WindowId nextId_ = 0x100;
    WindowId capture_ = 0;
    uint8_t held_ = 0;
    int redraws_ = 0;
    std::function<bool(AppInput)> watch_;
};

}  // namespace vz::sim
