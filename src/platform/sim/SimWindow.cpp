/*
 * Keeps a window's state for tests and reports each change through Emit, which adds the window
 * name before passing the event to the desktop. Calls that affect focus or stacking are also
 * passed to the desktop when one is attached. Painting copies the drawn surface into shown_ and
 * hashes it, and shared pictures reuse hashes cached by address.
 */
#include "platform/sim/SimWindow.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

#include "platform/sim/SimDesktop.h"

namespace vz::sim {

// Width and height are hashed before the pixels, so equal pixel data in different shapes hashes
// differently; each 32-bit value goes in as four bytes, lowest first.
std::string ImageHash(const Image& img) {
    uint64_t h = 0xCBF29CE484222325ull;
    auto add = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFFu;
            h *= 0x100000001B3ull;
        }
    };
    add(uint32_t(img.Width()));
    add(uint32_t(img.Height()));
    for (Argb p : img.Pixels()) add(p);
    char buf[17];
    // Sixteen hex digits plus the terminating NUL fill the 17-byte buffer.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

SimWindow::SimWindow(SimDesktop& desktop, WindowId id, const WindowOptions& options)
    : desktop_(&desktop),
      id_(id),
      name_(options.name),
      stayOnTop_(options.stayOnTop),
      taskbar_(options.taskbarButton) {}

SimWindow::~SimWindow() {
    // Every desktop call in this file checks desktop_ first; without a desktop, Emit writes
    // nothing.
    if (desktop_) desktop_->Detach(this);
}

void SimWindow::Emit(const std::string& ev, const nlohmann::ordered_json& fields) {
    if (!desktop_) return;
    TraceFields all = TraceFields::object();
    // "win" goes first, so it leads the caller's fields, and a caller field named "win" replaces
    // it.
    all["win"] = name_;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) all[it.key()] = it.value();
    desktop_->Emit(ev, all);
}

void SimWindow::SetTitle(const std::string& title) {
    title_ = title;
    Emit("title", {{"text", title}});
}

namespace {

// Scripts move windows to any coordinates: the far edge stays representable.
int32_t SaturatedSum(int32_t a, int32_t b) {
    // The sum is done in 64 bits and clamped: left 2147483600 plus width 100 gives 2147483647.
    int64_t sum = int64_t(a) + int64_t(b);
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

}  // namespace

void SimWindow::Move(int32_t left, int32_t top) {
    int32_t width = bounds_.Width(), height = bounds_.Height();
    // The width and height come from the old bounds; only the origin moves.
    bounds_ = Rect{left, top, SaturatedSum(left, width), SaturatedSum(top, height)};
    Emit("move", {{"x", left}, {"y", top}});
}

void SimWindow::Resize(int32_t width, int32_t height) {
    // No window outgrows the desktop, whatever size a package declares.
    Rect screen = desktop_ ? desktop_->Screen() : Rect{};
    // std::max keeps the upper bound at 0 or more, as std::clamp requires. On a 1920-wide screen,
    // 5000 becomes 1920 and -3 becomes 0. Without a desktop, only negative widths change.
    width = std::clamp(width, 0, desktop_ ? std::max(screen.Width(), 0) : width);
    height = std::clamp(height, 0, desktop_ ? std::max(screen.Height(), 0) : height);
    bounds_.right = SaturatedSum(bounds_.left, width);
    bounds_.bottom = SaturatedSum(bounds_.top, height);
    // The surface is refilled with 0 at the new size; shown_ keeps the old picture until the next
    // paint.
    surface_.Resize(width, height, 0);
    Emit("size", {{"w", width}, {"h", height}});
}

void SimWindow::Show() {
    visible_ = true;
    Emit("win_show");
}

void SimWindow::Hide() {
    visible_ = false;
    // A hidden window loses focus, as a minimised one does.
    if (desktop_) desktop_->Unfocus(id_);
    Emit("win_hide");
}

void SimWindow::Minimize() {
    minimized_ = true;
    if (desktop_) desktop_->Unfocus(id_);
    Emit("win_minimize");
}

void SimWindow::Restore() {
    minimized_ = false;
    Emit("win_restore");
}

void SimWindow::SetStayOnTop(bool on) {
    stayOnTop_ = on;
    if (desktop_) desktop_->Restack(id_);
    Emit("stay_on_top", {{"on", on}});
}

void SimWindow::SetTaskbarButton(bool on) {
    taskbar_ = on;
    Emit("taskbar", {{"on", on}});
}

void SimWindow::BringToFront() {
    Emit("raise");
    // "raise" is emitted before activation, so it comes first in the trace.
    if (desktop_) desktop_->ActivateWindow(id_);
}

void SimWindow::PlaceBehind(WindowId other) {
    if (!desktop_) return;
    std::optional<DesktopWindow> below = desktop_->Window(other);
    // An unknown window, or the window itself, gives neither a trace event nor a restack.
    if (!below || other == id_) return;
    Emit("place_behind", {{"title", below->title}});
    desktop_->PlaceBelow(id_, other);
}

void SimWindow::SendToBack() {
    Emit("lower");
    if (desktop_) desktop_->Lower(id_);
}

void SimWindow::SetRegion(const Region& region) {
    region_ = region;
    // Full is tested before empty, so a region that reports both is traced as full.
    if (region.IsFull()) {
        Emit("region", {{"full", true}});
    } else if (region.IsEmpty()) {
        Emit("region", {{"empty", true}});
    } else {
        nlohmann::ordered_json spans = nlohmann::ordered_json::array();
        for (const Span& s : region.Spans()) spans.push_back({s.left, s.right, s.y});
        Emit("region", {{"spans", spans}});
    }
}

void SimWindow::Repaint() {
    // shown_ is a copy, so drawing into the surface afterwards does not change what Shown()
    // returns.
    shown_ = surface_;
    ++paints_;
    Emit("paint", {{"w", shown_.Width()}, {"h", shown_.Height()}, {"hash", ImageHash(shown_)}});
}

void SimWindow::ShowPicture(std::shared_ptr<const Image> picture) {
    // A null picture repaints the current surface instead.
    if (!picture) return Repaint();
    surface_ = *picture;
    shown_ = *picture;
    ++paints_;
    auto it = known_.find(picture.get());
    // A cached hash is used only if its weak pointer still locks to this very picture; a new image
    // at a dead one's address fails the comparison and is hashed afresh.
    if (it == known_.end() || it->second.picture.lock() != picture) {
        // Forget pictures nobody holds any more before adding one.
        std::erase_if(known_, [](const auto& k) { return k.second.picture.expired(); });
        it = known_.insert_or_assign(picture.get(), KnownPicture{picture, ImageHash(*picture)})
                 .first;
    }
    Emit("paint", {{"w", shown_.Width()}, {"h", shown_.Height()}, {"hash", it->second.hash}});
}

}  // namespace vz::sim
