#pragma once
// The real desktop's painter. Shapes, lines, fills and pen modes use the
// exact software canvas both backends share; text is drawn and measured with
// the desktop's real fonts through QPainter. Text is not antialiased: the
// player cuts balloons and canvases by colour, and blended edge pixels would
// fringe them.
#include "platform/sim/SimPainter.h"

class QFont;

namespace vz::qt {

class QtCanvas : public sim::SimCanvas {
public:
    explicit QtCanvas(Image& target) : SimCanvas(target) {}
    void DrawText(int32_t x, int32_t y, const std::string& text) override;
    TextSize MeasureText(const std::string& text) const override;
};

class QtPainter : public IPainter {
public:
    std::unique_ptr<ICanvas> Open(Image& target) override;
    TextSize MeasureText(const Font& font, const std::string& text) override;
};

QFont ToQFont(const Font& font);

}  // namespace vz::qt
