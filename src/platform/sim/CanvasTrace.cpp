/*
 * Hooks a Canvases object's show and hide callbacks so each one writes a trace event.
 */
#include "platform/sim/CanvasTrace.h"

#include <vector>

#include "package/Sha1.h"

namespace vz::sim {

std::string CanvasPictureSha1(const Image& picture) {
    std::vector<uint8_t> rgb;
    rgb.reserve(picture.Pixels().size() * 3);
    // Alpha is dropped, so 0x80112233 and 0xFF112233 give the same three bytes, 0x11 0x22 0x33.
    for (Argb p : picture.Pixels()) {
        rgb.push_back(uint8_t(p >> 16));
        rgb.push_back(uint8_t(p >> 8));
        rgb.push_back(uint8_t(p));
    }
    return Sha1Hex(rgb.data(), rgb.size());
}

void TraceCanvases(Canvases& canvases, TraceWriter& trace) {
    // Replaces any hook already set. The lambdas capture the trace by reference.
    canvases.OnShow = [&trace](int32_t slot, const Rect& bounds, const Image& picture) {
        trace.Emit("canvas_show", {{"slot", slot},
                                   {"x", bounds.left},
                                   {"y", bounds.top},
                                   {"w", bounds.Width()},
                                   {"h", bounds.Height()},
                                   {"sha1", CanvasPictureSha1(picture)}});
    };
    canvases.OnHide = [&trace](int32_t slot) { trace.Emit("canvas_hide", {{"slot", slot}}); };
}

}  // namespace vz::sim
