#pragma once
// CanvasPicture: the off-screen picture scripts draw on. 24-bit pixels kept as
// Windows colours (0x00BBGGRR), with a pen, a brush and a font that behave as
// the classic drawing surface packages were written against:
// - pen: colour, one of the 16 binary raster operations (PenMode), style and
//   width. Width-1 lines leave out their end point; dashed styles count their
//   pattern per pixel from each line's start, and with a solid brush the gaps
//   take the brush colour (an opaque background), otherwise they stay as they
//   were. Wider pens draw every style but Clear as solid: lines become round-
//   capped strokes through both end points; outlines of shapes are centred on
//   the shape's edge, except with InsideFrame, which keeps them inside.
// - brush: colour and style. Solid fills; the six hatch styles draw 8 x 8
//   patterns anchored at the picture's (0, 0) in the brush colour and leave
//   the pixels between the hatch lines alone; Clear draws nothing.
// - shapes exclude their right and bottom edges; with a Clear pen the filled
//   area also loses its last column and row. Shapes apply the pen mode to
//   outline and fill alike; FillRect, flood fill, text and SetPixel do not.
// - text goes through the platform's fonts (IPainter); a solid brush paints
//   the text's box first.
// Coordinates may lie anywhere in int32: everything is clipped, and the work
// done is bounded by the picture's size, never by the coordinates.
#include <cstdint>
#include <string>
#include <vector>

#include "image/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Painter.h"

namespace vz {

// A picture may be at most this wide or high: shown canvases become windows,
// and window coordinates on the desktop are 16-bit.
constexpr int32_t kMaxCanvasSide = 32767;
// ... and hold at most this many pixels (64 MiB of pixels and a flood fill's
// 16 MiB of marks at the most). A size beyond either cap is refused.
constexpr int64_t kMaxCanvasPixels = int64_t(4096) * 4096;
// Pens wider than this draw as this wide; a wider pen covers any picture.
constexpr int32_t kMaxPenWidth = 1024;
// Font names are cut to the length a font description can hold.
constexpr size_t kMaxFontNameBytes = 31;
// What reading a pixel outside the picture gives.
constexpr uint32_t kInvalidColor = 0xFFFFFFFFu;

constexpr uint32_t kWindowsWhite = 0x00FFFFFFu;
constexpr uint32_t kWindowsBlack = 0x00000000u;

// Colours are Windows colours (0x00BBGGRR); the top byte is ignored.
struct CanvasPen {
    uint32_t color = kWindowsBlack;
    PenMode mode = PenMode::Copy;
    PenStyle style = PenStyle::Solid;
    int32_t width = 1;
};

struct CanvasBrush {
    uint32_t color = kWindowsWhite;
    BrushStyle style = BrushStyle::Solid;
};

// The result of a binary raster operation of pen colour p on pixel d.
uint32_t ApplyPenMode(PenMode mode, uint32_t p, uint32_t d);
// Whether a hatch style sets the pixel (x, y) (Solid sets all, Clear none).
bool HatchSets(BrushStyle style, int32_t x, int32_t y);

class CanvasPicture {
public:
    // A white picture of the given size (negative sizes count as 0; sizes
    // beyond the caps give an empty picture).
    CanvasPicture(int32_t width = 0, int32_t height = 0, uint32_t fill = kWindowsWhite);

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

    // Whether a picture of this size may be held (negative sizes count as 0).
    static bool SizeAllowed(int64_t width, int64_t height);
    // Changes the size, keeping the pixels that still fit (top-left anchored);
    // new area gets `fill`. Returns false and changes nothing when the size is
    // beyond the caps. Negative sizes count as 0.
    bool Resize(int64_t width, int64_t height, uint32_t fill);
    void Fill(uint32_t color);

    uint32_t Pixel(int32_t x, int32_t y) const;  // kInvalidColor outside
    void SetPixel(int32_t x, int32_t y, uint32_t color);

    const CanvasPen& Pen() const { return pen_; }
    void SetPen(const CanvasPen& pen) { pen_ = pen; }
    const CanvasBrush& Brush() const { return brush_; }
    void SetBrush(const CanvasBrush& brush) { brush_ = brush; }
    // Font colour in Font::color is ARGB, as the platform painters take it.
    const vz::Font& Font() const { return font_; }
    void SetFont(const vz::Font& font);

    // The brush over [left, right) x [top, bottom); nothing when right <= left
    // or bottom <= top.
    void FillRect(const Rect& r);
    Point PenPos() const { return penPos_; }
    void MoveTo(int32_t x, int32_t y) { penPos_ = Point{x, y}; }
    // From the pen position to (x, y), which becomes the pen position.
    void LineTo(int32_t x, int32_t y);
    // RoundRect with no rounding.
    void Rectangle(const Rect& r) { RoundRect(r, 0, 0); }
    // Outlined with the pen and filled with the brush; the corners are cut by
    // quarters of an ellipse ellipseWidth wide and ellipseHeight high.
    // Corners swapped into order first.
    void RoundRect(const Rect& r, int32_t ellipseWidth, int32_t ellipseHeight);
    // Paints with the brush every pixel 4-connected to (x, y) through pixels
    // that are not `border`; nothing when (x, y) is outside or is `border`.
    void FloodFill(int32_t x, int32_t y, uint32_t border);

    TextSize MeasureText(IPainter& painter, const std::string& text) const;
    // Text with its top-left at (x, y) in the font's colour, on a box of the
    // brush colour when the brush is solid.
    void DrawText(IPainter& painter, int32_t x, int32_t y, const std::string& text);

    // Every pixel opaque ARGB, for windows and traces.
    Image ToImage() const;
    // Every pixel opaque TColor32, and back (alpha dropped). FromBitmap32
    // takes the surface's size, within the caps (false and nothing changed
    // otherwise).
    TBitmap32 ToBitmap32() const;
    bool FromBitmap32(const TBitmap32& surface);
    // The runs of pixels whose colour differs from keyColor.
    std::vector<Span> RegionSpans(uint32_t keyColor) const;

private:
    // A shape's row: the pixels [left, right) of it; empty when right <= left.
    struct RowSpan {
        int64_t left = 0;
        int64_t right = 0;
    };
    struct RoundShape;

    uint32_t& At(int32_t x, int32_t y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
    void PenPixel(int32_t x, int32_t y);
    void GapPixel(int32_t x, int32_t y);
    void BrushSpan(int32_t y, int64_t left, int64_t right, bool withMode);
    void ThinLine(Point from, Point to);
    void WideLine(Point from, Point to, int32_t width);
    void FillRound(const RoundShape& shape, bool withMode);
    void OutlineRound(const RoundShape& outer, int32_t penWidth);
    void DashedRim(const std::vector<Point>& rim, const RoundShape& outer);

    int32_t width_ = 0;
    int32_t height_ = 0;
    std::vector<uint32_t> pixels_;
    CanvasPen pen_;
    CanvasBrush brush_;
    vz::Font font_;
    Point penPos_;
};

}  // namespace vz
