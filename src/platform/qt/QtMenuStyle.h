#pragma once
// The style the program's menus are drawn with: the desktop's own, except
// that a submenu arrow is drawn with a palette that is the same object each
// time its colours are the same.
//
// Styles cache the arrow under a key made from the palette's identity, and a
// menu paints a highlighted entry's arrow with a palette copied and changed
// for that one paint: every highlight would add a pixmap, and a key that the
// pixmap cache keeps even after the pixmap is gone.
class QStyle;

namespace vz::qt {

// The menus' style, made on first use and owned by the application.
QStyle* MenuStyle();

}  // namespace vz::qt
