#pragma once
// What a custom form on the simulated desktop looks like: its frame with the
// caption, the client area (colour or background picture) and every visible
// control drawn plainly (boxes, texts in the painter's font, pictures), so a
// snapshot shows which control is where and what it holds.
#include "platform/Image.h"
#include "platform/Painter.h"

namespace vz::sim {

class SimFormWindow;

// The form's outer rectangle as a picture; empty for an empty form.
Image DrawSimForm(const SimFormWindow& form, IPainter& painter);

}  // namespace vz::sim
