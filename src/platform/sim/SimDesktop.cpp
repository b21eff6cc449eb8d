/*
 * Keeps one stacking order, top first, holding both the player's windows (entries that point at a
 * SimWindow and are described live from it) and other programs' windows (entries with a stored
 * description), and derives focus, hit testing and input delivery from it. The order has two
 * layers: stay-on-top entries come before all ordinary ones, and InsertOnTop, Raise, PlaceBelow
 * and Restack all preserve that split. Pointer input goes to the capturing window or to what
 * HitTest finds, and is first offered to the input watch. Keys go to the foreground window.
 * LoadWindowsJson builds the foreign windows from JSON and hands timed changes to the scheduler,
 * which applies them at their virtual time.
 */
#include "platform/sim/SimDesktop.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/sim/SimScheduler.h"
#include "platform/sim/SimWindow.h"

namespace vz::sim {

namespace {

// JSON texts are UTF-8; the core's texts are 8-bit. Code points up to U+00FF
// become that byte, anything else "?".
std::string EightBit(const std::string& utf8) {
    // The lead byte's high bits give the sequence length, then the low six bits of each
    // continuation byte are folded in; a sequence cut off by the end of the string folds in only
    // the bytes present. Example: "é" is C3 A9, the lead C3 gives cp 0x03 with len 2, then (0x03
    // << 6) | 0x29 = 0xE9, which fits and is kept, while U+20AC takes three bytes and comes out as
    // '?'.
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        uint32_t cp = c;
        size_t len = 1;
        if (c >= 0xF0)
            cp = c & 0x07, len = 4;
        else if (c >= 0xE0)
            cp = c & 0x0F, len = 3;
        else if (c >= 0xC0)
            cp = c & 0x1F, len = 2;
        for (size_t k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp <= 0xFF ? char(cp) : '?';
        i += len;
    }
    return out;
}

// Maps a button to its bit in the held mask; any other button, such as None, gives 0, so setting
// or clearing it leaves held_ as it is.
uint8_t Bit(MouseButton b) {
    switch (b) {
        case MouseButton::Left:
            return kLeftHeld;
        case MouseButton::Right:
            return kRightHeld;
        case MouseButton::Middle:
            return kMiddleHeld;
        default:
            return 0;
    }
}

}  // namespace

SimDesktop::SimDesktop(SimScheduler& clock) : clock_(clock) {}

// Clears the back pointer of each own window still listed, so those windows no longer refer to
// this desktop.
SimDesktop::~SimDesktop() {
    for (Entry& e : order_)
        if (e.own) e.own->desktop_ = nullptr;
}

void SimDesktop::Emit(const std::string& ev, const TraceFields& fields) {
    if (trace_) trace_->Emit(ev, fields);
}

// The taskbar height is measured from the old screen and work area before they change, then kept
// at the bottom of the new screen. With the default 768 and 728 it is 40, so SetScreen(800, 600)
// gives a work area bottom of 560; a screen shorter than the taskbar gives 0.
void SimDesktop::SetScreen(int32_t width, int32_t height) {
    int32_t taskbar = screen_.bottom - workArea_.bottom;
    screen_ = Rect{0, 0, width, height};
    workArea_ = Rect{0, 0, width, std::max(0, height - taskbar)};
}

SimDesktop::Entry* SimDesktop::Find(WindowId id) {
    for (Entry& e : order_)
        if (e.info.id == id) return &e;
    return nullptr;
}

// Own windows are read from the SimWindow's current fields on each call, so their stored info
// holds only the id used by Find; foreign entries return their stored description.
DesktopWindow SimDesktop::Describe(const Entry& e) const {
    if (!e.own) return e.info;
    DesktopWindow d;
    d.id = e.own->id_;
    d.title = e.own->title_;
    d.rect = e.own->bounds_;
    d.visible = e.own->visible_;
    d.minimized = e.own->minimized_;
    return d;
}

// An ordinary window goes just before the first ordinary entry, that is, below every stay-on-top
// window; a stay-on-top window goes to the very front. When no entry is ordinary, find_if yields
// end and the window is appended.
void SimDesktop::InsertOnTop(Entry e) {
    auto pos = order_.begin();
    if (!e.topmost)
        pos = std::find_if(order_.begin(), order_.end(), [](const Entry& x) { return !x.topmost; });
    order_.insert(pos, std::move(e));
}

// The id in w is ignored; the next one comes from the counter shared with CreateWindow, so ids
// stay distinct across both kinds of window.
WindowId SimDesktop::AddWindow(const DesktopWindow& w) {
    Entry e;
    e.info = w;
    e.info.id = nextId_++;
    InsertOnTop(e);
    return e.info.id;
}

// Only foreign windows are removed here; own windows leave through Detach. The index is taken from
// the entry pointer before erasing, and Unfocus runs afterwards so any new foreground is picked
// from the remaining order.
void SimDesktop::RemoveWindow(WindowId id) {
    Entry* e = Find(id);
    if (!e || e->own) return;
    order_.erase(order_.begin() + (e - order_.data()));
    Unfocus(id);
}

// Own windows are ignored. A foreign window that becomes hidden or minimised gives up the
// foreground and any capture.
void SimDesktop::UpdateWindow(const DesktopWindow& w) {
    Entry* e = Find(w.id);
    if (!e || e->own) return;
    e->info = w;
    if (!w.visible || w.minimized) Unfocus(w.id);
}

// Accepts 0 for no foreground, or a listed id; an unknown id changes nothing. Unlike
// ActivateWindow, it emits no trace and posts no activation.
void SimDesktop::SetForeground(WindowId id) {
    if (id == 0 || Find(id)) {
        foreground_ = id;
        if (id) Raise(id);
    }
}

std::vector<DesktopWindow> SimDesktop::Windows() {
    std::vector<DesktopWindow> out;
    out.reserve(order_.size());
    for (const Entry& e : order_) out.push_back(Describe(e));
    return out;
}

std::optional<DesktopWindow> SimDesktop::Window(WindowId id) {
    Entry* e = Find(id);
    if (!e) return std::nullopt;
    return Describe(*e);
}

// The entry directly after id in the order; 0 when id is last or not listed.
WindowId SimDesktop::Below(WindowId id) {
    for (size_t i = 0; i + 1 < order_.size(); ++i)
        if (order_[i].info.id == id) return order_[i + 1].info.id;
    return 0;
}

// Returns the top-most match, comparing described titles so own windows match by their current
// title; 0 when nothing matches.
WindowId SimDesktop::FindByTitle(const std::string& title) {
    for (const Entry& e : order_)
        if (Describe(e).title == title) return e.info.id;
    return 0;
}

// Own windows restore themselves through SimWindow::Restore; a foreign one only has its minimised
// flag cleared and leaves a trace event.
void SimDesktop::RestoreWindow(WindowId id) {
    Entry* e = Find(id);
    if (!e) return;
    if (e->own) {
        e->own->Restore();
        return;
    }
    e->info.minimized = false;
    Emit("window_restore", {{"title", e->info.title}});
}

// Raises the window even when it already has the foreground, but only a change of foreground on an
// own window posts OnActivate.
void SimDesktop::ActivateWindow(WindowId id) {
    Entry* e = Find(id);
    if (!e) return;
    if (!e->own) Emit("window_activate", {{"title", e->info.title}});
    bool changed = foreground_ != id;
    foreground_ = id;
    Raise(id);
    if (changed && e->own) {
        // Activation arrives as an event, after the call that caused it.
        clock_.Post([this, id] {
            // The window is looked up again by id when the event runs, because it may have been
            // closed in the meantime.
            if (SimWindow* w = OwnWindow(id); w && w->handler_) w->handler_->OnActivate();
        });
    }
}

void SimDesktop::RedrawAll() {
    ++redraws_;
    Emit("desktop_redraw", nullptr);
}

// The entry is copied before erasing because e points into order_, then reinserted at the top of
// its layer.
void SimDesktop::Raise(WindowId id) {
    Entry* e = Find(id);
    if (!e) return;
    Entry copy = *e;
    order_.erase(order_.begin() + (e - order_.data()));
    InsertOnTop(copy);
}

// Moves the entry to the end of the order and gives up its focus and capture.
void SimDesktop::Lower(WindowId id) {
    Entry* e = Find(id);
    if (!e) return;
    Entry copy = *e;
    order_.erase(order_.begin() + (e - order_.data()));
    order_.push_back(copy);
    Unfocus(id);
}

// Find(other) is called again after the erase because removing the moved entry can shift other's
// index. Example: with [T1, T2, A, B] (T stay-on-top), PlaceBelow(T2, A) erases T2 to give [T1, A,
// B] and aims at index 2, but firstOrdinary is index 1, so T2 is clamped back to give [T1, T2, A,
// B].
void SimDesktop::PlaceBelow(WindowId id, WindowId other) {
    Entry* e = Find(id);
    if (!e || !Find(other) || id == other) return;
    Entry moved = *e;
    order_.erase(order_.begin() + (e - order_.data()));
    auto below = order_.begin() + (Find(other) - order_.data()) + 1;
    // Layers as a window manager keeps them: a stay-on-top window placed
    // behind an ordinary one goes to the bottom of its own layer, an ordinary
    // window placed behind a stay-on-top one to the top of its layer.
    auto firstOrdinary =
        std::find_if(order_.begin(), order_.end(), [](const Entry& x) { return !x.topmost; });
    if (moved.topmost && below > firstOrdinary) below = firstOrdinary;
    if (!moved.topmost && below < firstOrdinary) below = firstOrdinary;
    order_.insert(below, std::move(moved));
}

// Copies the window's current stay-on-top flag into its entry, then Raise reinserts it into the
// matching layer.
void SimDesktop::Restack(WindowId id) {
    Entry* e = Find(id);
    if (!e || !e->own) return;
    e->topmost = e->own->stayOnTop_;
    Raise(id);
}

// If the window held the pointer capture, the capture and the held buttons are dropped. If it was
// the foreground, focus passes to the top-most other window, own or foreign, that is visible and
// not minimised, or to 0 when there is none.
void SimDesktop::Unfocus(WindowId id) {
    if (capture_ == id) capture_ = 0, held_ = 0;
    if (foreground_ != id) return;
    foreground_ = 0;
    for (const Entry& e : order_) {
        DesktopWindow d = Describe(e);
        if (d.id != id && d.visible && !d.minimized) {
            foreground_ = d.id;
            break;
        }
    }
}

// Looks the window up by SimWindow pointer rather than by id; a window not listed is ignored.
void SimDesktop::Detach(SimWindow* w) {
    auto it =
        std::find_if(order_.begin(), order_.end(), [w](const Entry& e) { return e.own == w; });
    if (it == order_.end()) return;
    WindowId id = it->info.id;
    order_.erase(it);
    Unfocus(id);
}

SimWindow* SimDesktop::OwnWindow(WindowId id) {
    Entry* e = Find(id);
    return e ? e->own : nullptr;
}

// The entry stores only the id and the pointer; all else is read from the SimWindow through
// Describe. The caller owns the window, and the desktop keeps a plain pointer to it.
std::unique_ptr<IWindow> SimDesktop::CreateWindow(const WindowOptions& options) {
    WindowId id = nextId_++;
    auto w = std::make_unique<SimWindow>(*this, id, options);
    Entry e;
    e.info.id = id;
    e.own = w.get();
    e.topmost = options.stayOnTop;
    InsertOnTop(e);
    return w;
}

// --- input

SimWindow* SimDesktop::HitTest(Point p) {
    // Walks from the top down, and the first visible, unminimised window whose rect contains p
    // decides. A foreign window there blocks the point. An own window takes it only if its region
    // contains p in window-local coordinates; otherwise the search goes on below, for example
    // through a transparent corner.
    for (const Entry& e : order_) {
        DesktopWindow d = Describe(e);
        if (!d.visible || d.minimized || !d.rect.Contains(p)) continue;
        if (!e.own) return nullptr;  // another program's window takes it
        if (e.own->region_.Contains(Point{p.x - d.rect.left, p.y - d.rect.top})) return e.own;
    }
    return nullptr;
}

namespace {
// local is p relative to the window's top-left corner; p (150, 120) on a window at left 100, top
// 100 gives (50, 20).
MouseEvent MakeEvent(SimWindow* w, Point p, MouseButton b, uint8_t held) {
    MouseEvent ev;
    ev.button = b;
    ev.held = held;
    ev.screen = p;
    Rect r = w->Bounds();
    ev.local = Point{p.x - r.left, p.y - r.top};
    return ev;
}
}  // namespace

// Calls a copy, so the watch can replace watch_ while it runs without destroying the function
// being executed.
bool SimDesktop::Watched(AppInput input) {
    if (!watch_) return false;
    auto watch = watch_;  // the watch may replace itself
    return watch(input);
}

// While a window has capture, moves go to it even outside its bounds; otherwise they go to what
// HitTest finds. The watch is asked only when some own window would get the move.
void SimDesktop::MoveCursor(Point p) {
    cursor_ = p;
    SimWindow* w = capture_ ? OwnWindow(capture_) : HitTest(p);
    if (w && Watched(AppInput::MouseMove)) return;
    if (w && w->handler_) w->handler_->OnMouseMove(MakeEvent(w, p, MouseButton::None, held_));
}

// The cursor is moved first when needed, so the window sees the move before the press. The first
// press of a gesture captures and activates the window under it; later presses while captured go
// to that same window.
void SimDesktop::Press(Point p, MouseButton button) {
    if (p != cursor_) MoveCursor(p);
    held_ |= Bit(button);
    SimWindow* w = capture_ ? OwnWindow(capture_) : HitTest(p);
    if (!w) {
        // The press lands on another program's window (or the bare desktop).
        for (const Entry& e : order_) {
            DesktopWindow d = Describe(e);
            if (!e.own && d.visible && !d.minimized && d.rect.Contains(p)) {
                ActivateWindow(d.id);
                break;
            }
        }
        return;
    }
    if (!capture_) {
        capture_ = w->id_;
        ActivateWindow(w->id_);
    }
    // Only the middle button is offered to the watch here; left and right presses go straight to
    // the handler.
    if (button == MouseButton::Middle && Watched(AppInput::MiddleButtonDown)) return;
    if (w->handler_) w->handler_->OnMousePress(MakeEvent(w, p, button, held_));
}

// The window is chosen before capture is dropped, so the last release still reaches the window
// that got the press. Capture ends only once no button is held: after pressing left then right,
// releasing left keeps it.
void SimDesktop::Release(Point p, MouseButton button) {
    if (p != cursor_) MoveCursor(p);
    held_ &= uint8_t(~Bit(button));
    SimWindow* w = capture_ ? OwnWindow(capture_) : HitTest(p);
    if (held_ == 0) capture_ = 0;
    if (w && w->handler_) w->handler_->OnMouseRelease(MakeEvent(w, p, button, held_));
}

void SimDesktop::Click(Point p, MouseButton button) {
    Press(p, button);
    Release(p, button);
}

// After the first click the capture is gone, so the window is hit-tested again and captured for
// the double click, and the closing Release clears the button and the capture. The second press
// sends no OnMousePress.
void SimDesktop::DoubleClick(Point p, MouseButton button) {
    Click(p, button);
    held_ |= Bit(button);
    SimWindow* w = capture_ ? OwnWindow(capture_) : HitTest(p);
    if (w) {
        capture_ = w->id_;
        if (w->handler_) w->handler_->OnDoubleClick(MakeEvent(w, p, button, held_));
    }
    Release(p, button);
}

// The watch is asked only when the foreground window is an own window.
void SimDesktop::KeyDown(int32_t virtualKey) {
    SimWindow* w = OwnWindow(foreground_);
    if (w && Watched(AppInput::KeyDown)) return;
    // The watch may have closed the window.
    w = OwnWindow(foreground_);
    if (w && w->handler_) w->handler_->OnKeyDown(virtualKey);
}

void SimDesktop::KeyUp(int32_t virtualKey) {
    // Key releases are not offered to the watch.
    if (SimWindow* w = OwnWindow(foreground_); w && w->handler_) w->handler_->OnKeyUp(virtualKey);
}

void SimDesktop::CloseRequest(WindowId id) {
    // Only an own window with a handler is asked; for any other id nothing happens.
    if (SimWindow* w = OwnWindow(id); w && w->handler_) w->handler_->OnCloseRequest();
}

// --- loading other programs' windows
//
//   {"screen": [W, H], "workarea_bottom": N, "cursor": [x, y],
//    "windows": [{"title": "...", "rect": [left, top, right, bottom],
//                 "visible": true, "minimized": false, "maximized": false,
//                 "foreground": false}, ...],
//    "events": [{"t": ms, "op": "close"|"activate"|"minimize"|"restore"|"move"|"open",
//                "title": "...", "rect": [...]}, ...]}
//
// Windows are listed top of the stacking order first; a bare array stands for
// "windows" alone. Without a window marked foreground, the top-most visible,
// not minimised one is. Events change the scene at virtual time t ("open"
// adds a window described like the entries of "windows").

namespace {

// The shape and integer types are checked before reading, so bad input fails with a readable
// message instead of a library type error.
Rect ReadRect(const nlohmann::json& j) {
    if (!j.is_array() || j.size() != 4)
        throw std::runtime_error("\"rect\" must be [left, top, right, bottom]");
    for (const auto& v : j)
        if (!v.is_number_integer()) throw std::runtime_error("\"rect\" values must be integers");
    return Rect{j[0].get<int32_t>(), j[1].get<int32_t>(), j[2].get<int32_t>(), j[3].get<int32_t>()};
}

// Missing fields take defaults: empty title, rect [0, 0, 0, 0], visible, not minimised and not
// maximised. The id is left for AddWindow to assign.
DesktopWindow ReadWindow(const nlohmann::json& j) {
    if (!j.is_object()) throw std::runtime_error("each window must be an object");
    DesktopWindow w;
    w.title = EightBit(j.value("title", std::string()));
    w.rect = ReadRect(j.value("rect", nlohmann::json::array({0, 0, 0, 0})));
    w.visible = j.value("visible", true);
    w.minimized = j.value("minimized", false);
    w.maximized = j.value("maximized", false);
    return w;
}

}  // namespace

// Parse errors and later type errors, such as a string for workarea_bottom or non-integer cursor
// values, are both turned into std::runtime_error with a prefix. The windows are added to any
// already listed.
void SimDesktop::LoadWindowsJson(const std::string& text) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("windows file is not valid JSON: ") + e.what());
    }
    try {
        nlohmann::json windows =
            doc.is_array() ? doc : doc.value("windows", nlohmann::json::array());
        if (!windows.is_array()) throw std::runtime_error("\"windows\" must be an array");
        if (doc.is_object()) {
            if (doc.contains("screen")) {
                const auto& s = doc["screen"];
                if (!s.is_array() || s.size() != 2 || !s[0].is_number_integer() ||
                    !s[1].is_number_integer())
                    throw std::runtime_error("\"screen\" must be [width, height]");
                SetScreen(s[0].get<int32_t>(), s[1].get<int32_t>());
            }
            if (doc.contains("workarea_bottom"))
                SetWorkAreaBottom(doc["workarea_bottom"].get<int32_t>());
            if (doc.contains("cursor")) {
                const auto& c = doc["cursor"];
                if (!c.is_array() || c.size() != 2)
                    throw std::runtime_error("\"cursor\" must be [x, y]");
                cursor_ = Point{c[0].get<int32_t>(), c[1].get<int32_t>()};
            }
        }
        WindowId foreground = 0;
        // Listed top first: add from the bottom up so the first ends on top.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            WindowId id = AddWindow(ReadWindow(*it));
            // Windows are read in reverse, so when several are marked foreground, the one listed
            // first wins because it is added last.
            if (it->value("foreground", false)) foreground = id;
        }
        if (!foreground) {
            // Falls back to the top-most visible, unminimised foreign window; own windows are not
            // considered here.
            for (const Entry& e : order_)
                if (!e.own && e.info.visible && !e.info.minimized) {
                    foreground = e.info.id;
                    break;
                }
        }
        foreground_ = foreground;
        if (doc.is_object() && doc.contains("events")) ScheduleEvents(doc["events"]);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string("bad windows file: ") + e.what());
    }
}

// Each event's t, op, name and move rect are checked while loading, so bad input throws now rather
// than when the clock reaches it. Each scheduled action keeps a copy of the event and finds its
// window by title when it runs. It acts on the top-most window with that title at that moment; if
// that title names nothing, or names an own window, the event does nothing.
void SimDesktop::ScheduleEvents(const nlohmann::json& events) {
    if (!events.is_array()) throw std::runtime_error("\"events\" must be an array");
    for (const auto& ev : events) {
        if (!ev.is_object()) throw std::runtime_error("each event must be an object");
        int64_t t = ev.at("t").get<int64_t>();
        std::string op = ev.at("op").get<std::string>();
        static const char* known[] = {"close", "activate", "minimize", "restore", "move", "open"};
        if (std::none_of(std::begin(known), std::end(known),
                         [&](const char* k) { return op == k; }))
            throw std::runtime_error("unknown window event \"" + op + "\"");
        if (op == "move") ReadRect(ev.at("rect"));
        std::string title = EightBit(ev.value("title", std::string()));
        clock_.Schedule(t, [this, op, title, ev] {
            if (op == "open") {
                AddWindow(ReadWindow(ev));
                if (ev.value("foreground", false)) foreground_ = FindByTitle(title);
                return;
            }
            WindowId id = FindByTitle(title);
            Entry* e = Find(id);
            if (!e || e->own) return;
            if (op == "close") {
                // Goes through RemoveWindow, which also passes the focus on.
                RemoveWindow(id);
            } else if (op == "activate") {
                // Sets the foreground directly, with no trace event and no posted activation,
                // unlike ActivateWindow.
                foreground_ = id;
                Raise(id);
            } else if (op == "minimize") {
                e->info.minimized = true;
                Unfocus(id);
            } else if (op == "restore") {
                e->info.minimized = false;
            } else if (op == "move") {
                e->info.rect = ReadRect(ev.at("rect"));
            }
        });
    }
}

void SimDesktop::LoadWindowsFile(const std::string& path) {
    // Reads the whole file in binary mode, so the text reaches the parser byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read windows file " + path);
    std::stringstream ss;
    ss << in.rdbuf();
    LoadWindowsJson(ss.str());
}

}  // namespace vz::sim
