#pragma once
// A software painter for the simulated desktop (and anywhere no real fonts
// are at hand). Every operation is exact and machine-independent, so tests
// compare pixels. Text uses a built-in 5 x 7 bitmap font whatever the font
// name: cells 6 x 10 pixels at sizes up to 11 points, scaled by whole
// multiples above; bold doubles strokes one pixel to the right (advance + 1),
// italic slants the upper rows, underline and strike-out are rows 9 and 5 of
// the cell (scaled). Characters outside printable ASCII draw as a box. The
// real desktop renders real fonts, so texts measure differently there.
//
// Conventions, as in classic drawing calls: right and bottom edges are
// excluded; lines exclude their end point; pen modes combine the pen with the
// target's RGB; everything drawn is opaque (alpha 0xFF) except DrawImage
// without blend, which copies pixels as they are.
#include "platform/Painter.h"

namespace vz::sim {

class SimCanvas : public ICanvas {
public:
    explicit SimCanvas(Image& target) : target_(target) {}

    Image& Target() override { return target_; }
    void SetPen(const Pen& pen) override { pen_ = pen; }
    const Pen& GetPen() const override { return pen_; }
    void SetBrush(const Brush& brush) override { brush_ = brush; }
    const Brush& GetBrush() const override { return brush_; }
    void SetFont(const Font& font) override { font_ = font; }
    const Font& GetFont() const override { return font_; }

    void FillRect(const Rect& r) override;
    void Rectangle(const Rect& r) override;
    void RoundRect(const Rect& r, int32_t ellipseWidth, int32_t ellipseHeight) override;
    void Ellipse(const Rect& r) override;
    void Polygon(const std::vector<Point>& points) override;
    void Line(Point from, Point to) override;
    void DrawText(int32_t x, int32_t y, const std::string& text) override;
    TextSize MeasureText(const std::string& text) const override;
    void FloodFill(int32_t x, int32_t y, Argb color, FloodMode mode) override;
    void DrawImage(int32_t x, int32_t y, const Image& img, bool blend) override;

private:
    template <class Inside>
    void FillShape(const Rect& box, Inside inside, bool outline);
    void PenPixel(int32_t x, int32_t y);
    void BrushPixel(int32_t x, int32_t y);
    void StrokeLine(Point from, Point to, int64_t& patternPos);

    Image& target_;
    Pen pen_;
    Brush brush_;
    Font font_;
};

class SimPainter : public IPainter {
public:
    std::unique_ptr<ICanvas> Open(Image& target) override;
    TextSize MeasureText(const Font& font, const std::string& text) override;
};

// The built-in font's measure of text (one line, no line breaks).
TextSize BitmapFontMeasure(const Font& font, const std::string& text);

}  // namespace vz::sim
