#pragma once
// Drawing into Images: the balloon picture, script canvases, hint shapes.
// A canvas keeps a pen, a brush and a font like a classic drawing surface;
// every operation draws in the pen's and brush's current state.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Image.h"

namespace vz {

// Ordinal numbers as stored by scripts.
enum class PenMode : uint8_t {
    Black,
    White,
    Nop,
    Not,
    Copy,
    NotCopy,
    MergePenNot,
    MaskPenNot,
    MergeNotPen,
    MaskNotPen,
    Merge,
    NotMerge,
    Mask,
    NotMask,
    Xor,
    NotXor
};
enum class PenStyle : uint8_t { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
enum class BrushStyle : uint8_t {
    Solid,
    Clear,
    Horizontal,
    Vertical,
    FDiagonal,
    BDiagonal,
    Cross,
    DiagCross
};

struct Pen {
    Argb color = kOpaqueBlack;
    PenMode mode = PenMode::Copy;
    PenStyle style = PenStyle::Solid;
    int32_t width = 1;
};

struct Brush {
    Argb color = kOpaqueWhite;
    BrushStyle style = BrushStyle::Solid;
};

enum FontStyle : uint8_t { kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8 };

struct Font {
    std::string name = "Tahoma";  // 8-bit text in the package code page
    int32_t size = 8;             // points
    uint8_t style = 0;            // FontStyle bits
    Argb color = kOpaqueBlack;
};

struct TextSize {
    int32_t width = 0;
    int32_t height = 0;
};

// The pixels one line of text inks, for pictures kept in a format of their
// own (script canvases): `area` is the part of the text that was rendered, in
// pixels relative to the text's top-left corner, and `ink` holds one byte per
// pixel of it, row-major, non-zero where the font sets the pixel.
struct TextMask {
    Rect area;
    std::vector<uint8_t> ink;

    bool Inked(int32_t x, int32_t y) const {
        if (!area.Contains(Point{x, y})) return false;
        return ink[size_t(y - area.top) * size_t(area.Width()) + size_t(x - area.left)] != 0;
    }
};

enum class FloodMode : uint8_t {
    Border,   // fill outwards until pixels of the given colour
    Surface,  // fill the connected area that has the given colour
};

class ICanvas {
public:
    virtual ~ICanvas() = default;

    virtual Image& Target() = 0;

    virtual void SetPen(const Pen& pen) = 0;
    virtual const Pen& GetPen() const = 0;
    virtual void SetBrush(const Brush& brush) = 0;
    virtual const Brush& GetBrush() const = 0;
    virtual void SetFont(const Font& font) = 0;
    virtual const Font& GetFont() const = 0;

    // The brush over [left, right) x [top, bottom); no outline.
    virtual void FillRect(const Rect& r) = 0;
    // Outlined with the pen, filled with the brush; right and bottom excluded,
    // as classic rectangle calls do.
    virtual void Rectangle(const Rect& r) = 0;
    // As Rectangle, with corners cut by ellipses of the given size.
    virtual void RoundRect(const Rect& r, int32_t ellipseWidth, int32_t ellipseHeight) = 0;
    virtual void Ellipse(const Rect& r) = 0;
    virtual void Polygon(const std::vector<Point>& points) = 0;
    // A line from `from` to `to`, the end point itself excluded.
    virtual void Line(Point from, Point to) = 0;
    // Text with its top-left at (x, y) in the current font, on the brush
    // unless the brush is clear.
    virtual void DrawText(int32_t x, int32_t y, const std::string& text) = 0;
    virtual TextSize MeasureText(const std::string& text) const = 0;
    virtual void FloodFill(int32_t x, int32_t y, Argb color, FloodMode mode) = 0;
    // Copies img with its top-left at (x, y); with blend, by its alpha.
    virtual void DrawImage(int32_t x, int32_t y, const Image& img, bool blend) = 0;

    Argb GetPixel(int32_t x, int32_t y) { return Target().Pixel(x, y); }
    void SetPixel(int32_t x, int32_t y, Argb c) { Target().SetPixel(x, y, c); }
};

class IPainter {
public:
    virtual ~IPainter() = default;
    // A canvas that draws into target; target must outlive it.
    virtual std::unique_ptr<ICanvas> Open(Image& target) = 0;
    // The size text takes in font, as a canvas with that font would measure it.
    virtual TextSize MeasureText(const Font& font, const std::string& text) = 0;
    // Renders text in font (colour and brush play no part) with its top-left
    // at (0, 0), only the pixels inside `clip`, so the mask never outgrows
    // what the caller can show. Backends draw it with their own canvas text.
    virtual TextMask RenderText(const Font& font, const std::string& text, const Rect& clip) {
        TextMask mask;
        if (clip.IsEmpty()) return mask;
        Image scratch(clip.Width(), clip.Height(), 0);
        if (scratch.IsEmpty()) return mask;
        {
            std::unique_ptr<ICanvas> canvas = Open(scratch);
            Font ink = font;
            ink.color = kOpaqueBlack;
            canvas->SetFont(ink);
            canvas->SetBrush(Brush{kOpaqueWhite, BrushStyle::Clear});
            canvas->DrawText(-clip.left, -clip.top, text);
        }
        mask.area = clip;
        mask.ink.resize(scratch.Pixels().size());
        for (size_t i = 0; i < mask.ink.size(); ++i)
            mask.ink[i] = (scratch.Pixels()[i] >> 24) >= kTextInkAlpha ? 1 : 0;
        return mask;
    }
    // Pixels at least this opaque after drawing text count as ink.
    static constexpr uint32_t kTextInkAlpha = 0x80;
};

}  // namespace vz
