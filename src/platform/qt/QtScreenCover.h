#pragma once
// The black window a screen saver started without a saver daemon plays in:
// unmanaged, over the whole screen (panels included), raised again whenever
// something comes above it. While it is there, the program's own top-level
// windows (forms, message boxes, menus) are unmanaged too and stay above it,
// so what a character opens in the saver is seen.
#include <QWidget>
#include <memory>

namespace vz::qt {

// Shows the cover; the returned widget ends it when freed.
std::unique_ptr<QWidget> ShowScreenCover();
// Whether a cover is shown.
bool ScreenCovered();
// The flags a top-level window of the program adds while the screen is
// covered (none otherwise).
Qt::WindowFlags AboveCoverFlags();

}  // namespace vz::qt
