#pragma once
// Puts what the character's drawing canvases do into the simulated desktop's
// trace:
//   canvas_show {slot, x, y, w, h, sha1}  a canvas shown (again) at x, y; sha1
//                                         of its picture's pixels as red,
//                                         green, blue bytes, rows top first
//   canvas_hide {slot}                    a shown canvas hidden or closed
#include <string>

#include "display/Canvases.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

// The digest canvas_show reports for a picture.
std::string CanvasPictureSha1(const Image& picture);

// The trace must outlive the canvases (or their hooks).
void TraceCanvases(Canvases& canvases, TraceWriter& trace);

}  // namespace vz::sim
