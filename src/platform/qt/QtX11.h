#pragma once
// Thin access to the X server under Qt: atoms, window properties and the
// EWMH requests the player needs. Every call does nothing (or answers empty)
// when Qt does not run on X11, so the backend degrades instead of crashing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"

namespace vz::qt::x11 {

using XWindow = unsigned long;

bool Available();
void* DisplayHandle();  // Display*, for the few files that call Xlib directly
XWindow Root();
unsigned long AtomOf(const char* name);
void Flush();
// Sends the queued requests when the event loop is next about to wait, so
// the requests of one step (a new shape, then the new picture) reach the
// server in one write, which wakes it once.
void FlushSoon();

// Calls `changed` on the GUI thread whenever the root window's property
// changes (or is deleted), so values read from it can be kept until then.
// Returns false, and never calls, when not on X11.
bool WatchRootProperty(const char* property, std::function<void()> changed);

// Replaces a format-32 property of type CARDINAL or ATOM; atom values are
// given by name. (Tests stand in for panels and docks with it.)
void SetCardinalProperty(XWindow w, const char* property, const std::vector<unsigned long>& values);
void SetAtomProperty(XWindow w, const char* property, const std::vector<std::string>& names);

std::vector<unsigned long> CardinalProperty(XWindow w, const char* property);
std::vector<unsigned long> WindowProperty(XWindow w, const char* property);
std::vector<unsigned long> AtomProperty(XWindow w, const char* property);
// _NET_WM_NAME (UTF-8), else WM_NAME; empty when neither is set.
std::string Utf8Title(XWindow w);
// Whether the running window manager tiles its windows (it names itself on
// its _NET_SUPPORTING_WM_CHECK window). Those float utility windows only.
bool TilingWindowManager();

// EWMH state change: a client message to the root when the window is mapped,
// otherwise the property itself, merged with what is there (the window
// manager reads it when the window maps).
void SetNetWmState(XWindow w, const char* state, bool on, bool mapped);
// Asks the window manager to activate (and de-iconify) a window.
void RequestActivate(XWindow w);
// Asks the window manager to stack a client window directly below another
// (EWMH _NET_RESTACK_WINDOW, or the ICCCM request where that is missing).
void RestackBelow(XWindow w, XWindow sibling);
// Stacks unmanaged windows (children of the root) on top of all others:
// `windows` in the order they have among themselves, `lowest` below them.
void RaiseAbove(const std::vector<XWindow>& windows, XWindow lowest);
// The rectangle of a client window on the screen, frame included.
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
std::optional<Box> OuterRect(XWindow w);
bool WindowViewable(XWindow w);
// Every window below the root down to `depth` levels (1: the root's children),
// parents before their children. Window managers that frame their clients
// put them one or two levels down.
std::vector<XWindow> WindowTree(int depth);

// The window's bounding (and so input) shape: the union of spans, or none
// at all for an empty list; ClearShape gives back the whole rectangle. Both
// are sent with FlushSoon.
void SetShape(XWindow w, const std::vector<Span>& spans);
void ClearShape(XWindow w);
// Draws the opaque pixels of an image into any window (the saver preview
// pane of the desktop settings).
struct ImageView {
    const uint32_t* pixels;  // 0xAARRGGBB rows
    int32_t width, height;
};
void DrawOpaquePixels(XWindow w, const ImageView& image, int32_t x, int32_t y);
// Gives another program's window a black background and clears it to that
// (the saver daemon's window the character plays in).
void ClearToBlack(XWindow w);
// The colour the screen shows at a point, 0xRRGGBB, after the server has
// carried out every request sent so far; 0xFFFFFFFF when it cannot be read.
uint32_t ScreenPixel(int32_t x, int32_t y);
// The rectangles of the window's bounding shape as the server has it.
std::vector<Box> ShapeRectangles(XWindow w);

}  // namespace vz::qt::x11
