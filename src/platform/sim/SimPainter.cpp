#include "platform/sim/SimPainter.h"

#include "image/CanvasPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vz::sim {

namespace {

// 5 x 7 glyphs for ' ' to '~', one byte per column, bit 0 the top row.
const uint8_t kGlyphs[95][5] = {
    {0x00, 0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x5F, 0x00, 0x00}, {0x00, 0x07, 0x00, 0x07, 0x00},
    {0x14, 0x7F, 0x14, 0x7F, 0x14}, {0x24, 0x2A, 0x7F, 0x2A, 0x12}, {0x23, 0x13, 0x08, 0x64, 0x62},
    {0x36, 0x49, 0x55, 0x22, 0x50}, {0x00, 0x05, 0x03, 0x00, 0x00}, {0x00, 0x1C, 0x22, 0x41, 0x00},
    {0x00, 0x41, 0x22, 0x1C, 0x00}, {0x08, 0x2A, 0x1C, 0x2A, 0x08}, {0x08, 0x08, 0x3E, 0x08, 0x08},
    {0x00, 0x50, 0x30, 0x00, 0x00}, {0x08, 0x08, 0x08, 0x08, 0x08}, {0x00, 0x60, 0x60, 0x00, 0x00},
    {0x20, 0x10, 0x08, 0x04, 0x02}, {0x3E, 0x51, 0x49, 0x45, 0x3E}, {0x00, 0x42, 0x7F, 0x40, 0x00},
    {0x42, 0x61, 0x51, 0x49, 0x46}, {0x21, 0x41, 0x45, 0x4B, 0x31}, {0x18, 0x14, 0x12, 0x7F, 0x10},
    {0x27, 0x45, 0x45, 0x45, 0x39}, {0x3C, 0x4A, 0x49, 0x49, 0x30}, {0x01, 0x71, 0x09, 0x05, 0x03},
    {0x36, 0x49, 0x49, 0x49, 0x36}, {0x06, 0x49, 0x49, 0x29, 0x1E}, {0x00, 0x36, 0x36, 0x00, 0x00},
    {0x00, 0x56, 0x36, 0x00, 0x00}, {0x08, 0x14, 0x22, 0x41, 0x00}, {0x14, 0x14, 0x14, 0x14, 0x14},
    {0x00, 0x41, 0x22, 0x14, 0x08}, {0x02, 0x01, 0x51, 0x09, 0x06}, {0x32, 0x49, 0x79, 0x41, 0x3E},
    {0x7E, 0x11, 0x11, 0x11, 0x7E}, {0x7F, 0x49, 0x49, 0x49, 0x36}, {0x3E, 0x41, 0x41, 0x41, 0x22},
    {0x7F, 0x41, 0x41, 0x22, 0x1C}, {0x7F, 0x49, 0x49, 0x49, 0x41}, {0x7F, 0x09, 0x09, 0x01, 0x01},
    {0x3E, 0x41, 0x41, 0x51, 0x32}, {0x7F, 0x08, 0x08, 0x08, 0x7F}, {0x00, 0x41, 0x7F, 0x41, 0x00},
    {0x20, 0x40, 0x41, 0x3F, 0x01}, {0x7F, 0x08, 0x14, 0x22, 0x41}, {0x7F, 0x40, 0x40, 0x40, 0x40},
    {0x7F, 0x02, 0x04, 0x02, 0x7F}, {0x7F, 0x04, 0x08, 0x10, 0x7F}, {0x3E, 0x41, 0x41, 0x41, 0x3E},
    {0x7F, 0x09, 0x09, 0x09, 0x06}, {0x3E, 0x41, 0x51, 0x21, 0x5E}, {0x7F, 0x09, 0x19, 0x29, 0x46},
    {0x46, 0x49, 0x49, 0x49, 0x31}, {0x01, 0x01, 0x7F, 0x01, 0x01}, {0x3F, 0x40, 0x40, 0x40, 0x3F},
    {0x1F, 0x20, 0x40, 0x20, 0x1F}, {0x7F, 0x20, 0x18, 0x20, 0x7F}, {0x63, 0x14, 0x08, 0x14, 0x63},
    {0x03, 0x04, 0x78, 0x04, 0x03}, {0x61, 0x51, 0x49, 0x45, 0x43}, {0x00, 0x7F, 0x41, 0x41, 0x00},
    {0x02, 0x04, 0x08, 0x10, 0x20}, {0x00, 0x41, 0x41, 0x7F, 0x00}, {0x04, 0x02, 0x01, 0x02, 0x04},
    {0x40, 0x40, 0x40, 0x40, 0x40}, {0x00, 0x01, 0x02, 0x04, 0x00}, {0x20, 0x54, 0x54, 0x54, 0x78},
    {0x7F, 0x48, 0x44, 0x44, 0x38}, {0x38, 0x44, 0x44, 0x44, 0x20}, {0x38, 0x44, 0x44, 0x48, 0x7F},
    {0x38, 0x54, 0x54, 0x54, 0x18}, {0x08, 0x7E, 0x09, 0x01, 0x02}, {0x08, 0x14, 0x54, 0x54, 0x3C},
    {0x7F, 0x08, 0x04, 0x04, 0x78}, {0x00, 0x44, 0x7D, 0x40, 0x00}, {0x20, 0x40, 0x44, 0x3D, 0x00},
    {0x00, 0x7F, 0x10, 0x28, 0x44}, {0x00, 0x41, 0x7F, 0x40, 0x00}, {0x7C, 0x04, 0x18, 0x04, 0x78},
    {0x7C, 0x08, 0x04, 0x04, 0x78}, {0x38, 0x44, 0x44, 0x44, 0x38}, {0x7C, 0x14, 0x14, 0x14, 0x08},
    {0x08, 0x14, 0x14, 0x18, 0x7C}, {0x7C, 0x08, 0x04, 0x04, 0x08}, {0x48, 0x54, 0x54, 0x54, 0x20},
    {0x04, 0x3F, 0x44, 0x40, 0x20}, {0x3C, 0x40, 0x40, 0x20, 0x7C}, {0x1C, 0x20, 0x40, 0x20, 0x1C},
    {0x3C, 0x40, 0x30, 0x40, 0x3C}, {0x44, 0x28, 0x10, 0x28, 0x44}, {0x0C, 0x50, 0x50, 0x50, 0x3C},
    {0x44, 0x64, 0x54, 0x4C, 0x44}, {0x00, 0x08, 0x36, 0x41, 0x00}, {0x00, 0x00, 0x7F, 0x00, 0x00},
    {0x00, 0x41, 0x36, 0x08, 0x00}, {0x02, 0x01, 0x02, 0x04, 0x02},
};
const uint8_t kBoxGlyph[5] = {0x7F, 0x41, 0x41, 0x41, 0x7F};

constexpr int32_t kCellWidth = 6;
constexpr int32_t kCellHeight = 10;
constexpr int32_t kGlyphTop = 1;  // blank row above the glyph

// Whole-pixel scale of the font: 1 up to about 11 points, then one more per 8.
int32_t FontScale(const Font& font) {
    int64_t pt = std::llabs(int64_t(font.size));
    if (pt == 0) pt = 8;
    int64_t px = (pt * 4 + 1) / 3;
    return int32_t(std::clamp<int64_t>((px * 2 + 11) / 22, 1, 64));
}

const uint8_t* GlyphFor(unsigned char c) {
    return c >= 0x20 && c <= 0x7E ? kGlyphs[c - 0x20] : kBoxGlyph;
}

Argb Opaque(Argb c) {
    return c | 0xFF000000u;
}

Argb Rop2(PenMode mode, Argb pen, Argb dst) {
    if (mode == PenMode::Nop) return dst;
    // The same raster operations as the canvases: they work bit by bit, so
    // the channel order does not matter.
    return 0xFF000000u | (ApplyPenMode(mode, pen & 0xFFFFFF, dst & 0xFFFFFF) & 0xFFFFFF);
}

// On/off run lengths of the dashed pen styles (width-1 pens), starting "on".
const std::vector<int32_t>& DashPattern(PenStyle style) {
    static const std::vector<int32_t> solid, dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3};
    switch (style) {
        case PenStyle::Dash:
            return dash;
        case PenStyle::Dot:
            return dot;
        case PenStyle::DashDot:
            return dashDot;
        case PenStyle::DashDotDot:
            return dashDotDot;
        default:
            return solid;
    }
}

bool PatternOn(const std::vector<int32_t>& pattern, int64_t pos) {
    if (pattern.empty()) return true;
    int32_t period = 0;
    for (int32_t n : pattern) period += n;
    int64_t at = pos % period;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (at < pattern[i]) return i % 2 == 0;
        at -= pattern[i];
    }
    return true;
}

bool HatchOn(BrushStyle style, int32_t x, int32_t y) {
    int32_t hx = x & 7, hy = y & 7;
    switch (style) {
        case BrushStyle::Horizontal:
            return hy == 7;
        case BrushStyle::Vertical:
            return hx == 7;
        case BrushStyle::FDiagonal:
            return hx == hy;
        case BrushStyle::BDiagonal:
            return hx == 7 - hy;
        case BrushStyle::Cross:
            return hx == 7 || hy == 7;
        case BrushStyle::DiagCross:
            return hx == hy || hx == 7 - hy;
        default:
            return true;
    }
}

Rect Clip(const Rect& r, const Image& img) {
    return Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, img.Width()),
                std::min(r.bottom, img.Height())};
}

Rect Normalized(Rect r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

}  // namespace

TextSize BitmapFontMeasure(const Font& font, const std::string& text) {
    int32_t s = FontScale(font);
    int64_t advance = (kCellWidth + ((font.style & kBold) ? 1 : 0)) * int64_t(s);
    int64_t width = advance * int64_t(text.size());
    return TextSize{int32_t(std::min<int64_t>(width, INT32_MAX)), kCellHeight * s};
}

// --- pixels

void SimCanvas::PenPixel(int32_t x, int32_t y) {
    if (target_.InBounds(x, y))
        target_.SetPixel(x, y, Rop2(pen_.mode, pen_.color, target_.Pixel(x, y)));
}

void SimCanvas::BrushPixel(int32_t x, int32_t y) {
    if (brush_.style == BrushStyle::Clear || !target_.InBounds(x, y)) return;
    if (HatchOn(brush_.style, x, y)) target_.SetPixel(x, y, Opaque(brush_.color));
}

// --- shapes

void SimCanvas::FillRect(const Rect& r) {
    Rect c = Clip(Normalized(r), target_);
    for (int32_t y = c.top; y < c.bottom; ++y)
        for (int32_t x = c.left; x < c.right; ++x) BrushPixel(x, y);
}

// Fills the pixels whose centres are inside the shape with the brush and,
// with outline, paints the pen over the shape's rim: the inside pixels that
// lie within the pen's width of an outside pixel.
template <class Inside>
void SimCanvas::FillShape(const Rect& box, Inside inside, bool outline) {
    bool drawPen = outline && pen_.style != PenStyle::Clear && pen_.width > 0;
    int32_t w = drawPen ? std::clamp(pen_.width, 1, 64) : 0;
    Rect c = Clip(box, target_);
    for (int32_t y = c.top; y < c.bottom; ++y) {
        for (int32_t x = c.left; x < c.right; ++x) {
            if (!inside(x, y)) continue;
            bool rim = false;
            for (int32_t dy = -w; dy <= w && !rim; ++dy)
                for (int32_t dx = -w + std::abs(dy); dx <= w - std::abs(dy) && !rim; ++dx)
                    rim = !inside(x + dx, y + dy);
            if (rim)
                PenPixel(x, y);
            else
                BrushPixel(x, y);
        }
    }
}

void SimCanvas::Rectangle(const Rect& r0) {
    Rect r = Normalized(r0);
    if (r.IsEmpty()) return;
    if (pen_.style == PenStyle::Clear) {
        // Without a pen the filled area loses the outline's right and bottom row.
        FillRect(Rect{r.left, r.top, r.right - 1, r.bottom - 1});
        return;
    }
    auto inside = [r](int32_t x, int32_t y) { return r.Contains(Point{x, y}); };
    if (DashPattern(pen_.style).empty() || pen_.width > 1) {
        FillShape(r, inside, true);
        return;
    }
    FillRect(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1});
    int64_t pos = 0;
    StrokeLine({r.left, r.top}, {r.right - 1, r.top}, pos);
    StrokeLine({r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, pos);
    StrokeLine({r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}, pos);
    StrokeLine({r.left, r.bottom - 1}, {r.left, r.top}, pos);
}

void SimCanvas::RoundRect(const Rect& r0, int32_t ew, int32_t eh) {
    Rect r = Normalized(r0);
    if (r.IsEmpty()) return;
    double rx = std::min<double>(std::abs(ew), r.Width()) / 2.0;
    double ry = std::min<double>(std::abs(eh), r.Height()) / 2.0;
    auto inside = [r, rx, ry](int32_t x, int32_t y) {
        if (!r.Contains(Point{x, y})) return false;
        if (rx <= 0 || ry <= 0) return true;
        double px = x + 0.5, py = y + 0.5;
        double cx = px < r.left + rx ? r.left + rx : (px > r.right - rx ? r.right - rx : px);
        double cy = py < r.top + ry ? r.top + ry : (py > r.bottom - ry ? r.bottom - ry : py);
        double dx = (px - cx) / rx, dy = (py - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    FillShape(r, inside, true);
}

void SimCanvas::Ellipse(const Rect& r0) {
    Rect r = Normalized(r0);
    if (r.IsEmpty()) return;
    double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    double rx = r.Width() / 2.0, ry = r.Height() / 2.0;
    auto inside = [=](int32_t x, int32_t y) {
        double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    FillShape(r, inside, true);
}

void SimCanvas::Polygon(const std::vector<Point>& pts) {
    if (pts.size() < 2) return;
    Rect box{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (Point p : pts) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x + 1);
        box.bottom = std::max(box.bottom, p.y + 1);
    }
    // Alternate (even-odd) filling at pixel centres.
    auto inside = [&pts](int32_t x, int32_t y) {
        double px = x + 0.5, py = y + 0.5;
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            double xi = pts[i].x, yi = pts[i].y, xj = pts[j].x, yj = pts[j].y;
            if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
    FillShape(box, inside, false);
    int64_t pos = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        StrokeLine(pts[i], pts[(i + 1) % pts.size()], pos);
    }
}

// --- lines

// Cuts the segment a-b to box (Liang-Barsky); false when nothing is left.
static bool ClipSegment(double& x0, double& y0, double& x1, double& y1, const Rect& box) {
    double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box.left, box.right - x0, y0 - box.top, box.bottom - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
    x0 = x0 + t0 * dx, y0 = y0 + t0 * dy;
    return true;
}

void SimCanvas::StrokeLine(Point a, Point b, int64_t& pos) {
    if (pen_.style == PenStyle::Clear || pen_.width <= 0) return;
    const auto& pattern = pen_.width > 1 ? DashPattern(PenStyle::Solid) : DashPattern(pen_.style);
    int32_t w = std::clamp(pen_.width, 1, 64);
    // Lines reaching far outside the picture are cut to a margin around it
    // first, so their cost stays bounded by the picture's size.
    constexpr int32_t kMargin = 1 << 12;
    Rect box{-kMargin, -kMargin, target_.Width() + kMargin, target_.Height() + kMargin};
    int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
    if (!box.Contains(a) || !box.Contains(b)) {
        double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
        if (!ClipSegment(x0, y0, x1, y1, box)) return;
        ax = std::llround(x0), ay = std::llround(y0), bx = std::llround(x1), by = std::llround(y1);
    }
    int64_t x = ax, y = ay;
    int64_t dx = std::llabs(bx - ax), dy = -std::llabs(by - ay);
    int64_t sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    int64_t err = dx + dy;
    while (!(x == bx && y == by)) {
        if (PatternOn(pattern, pos++)) {
            for (int32_t oy = -(w - 1) / 2; oy <= w / 2; ++oy)
                for (int32_t ox = -(w - 1) / 2; ox <= w / 2; ++ox)
                    PenPixel(int32_t(x + ox), int32_t(y + oy));
        }
        int64_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

void SimCanvas::Line(Point from, Point to) {
    int64_t pos = 0;
    StrokeLine(from, to, pos);
}

// --- text

TextSize SimCanvas::MeasureText(const std::string& text) const {
    return BitmapFontMeasure(font_, text);
}

void SimCanvas::DrawText(int32_t x0, int32_t y0, const std::string& text) {
    int32_t s = FontScale(font_);
    TextSize size = MeasureText(text);
    if (brush_.style != BrushStyle::Clear)
        FillRect(Rect{x0, y0, int32_t(std::min<int64_t>(int64_t(x0) + size.width, INT32_MAX)),
                      y0 + size.height});
    Argb ink = Opaque(font_.color);
    bool bold = font_.style & kBold, italic = font_.style & kItalic;
    int32_t advance = (kCellWidth + (bold ? 1 : 0)) * s;
    auto dot = [&](int32_t px, int32_t py) {
        for (int32_t oy = 0; oy < s; ++oy)
            for (int32_t ox = 0; ox < s; ++ox) target_.SetPixel(px + ox, py + oy, ink);
    };
    int64_t cx = x0;
    for (unsigned char c : text) {
        if (cx >= target_.Width()) break;
        if (cx + advance > 0) {
            const uint8_t* g = GlyphFor(c);
            for (int32_t col = 0; col < 5; ++col) {
                for (int32_t row = 0; row < 7; ++row) {
                    if (!(g[col] >> row & 1)) continue;
                    int32_t slant = italic ? (6 - row) / 3 * s : 0;
                    int32_t px = int32_t(cx) + col * s + slant;
                    int32_t py = y0 + (kGlyphTop + row) * s;
                    dot(px, py);
                    if (bold) dot(px + s, py);
                }
            }
        }
        cx += advance;
    }
    auto rule = [&](int32_t row) {
        for (int32_t oy = 0; oy < s; ++oy)
            for (int64_t px = std::max<int64_t>(x0, 0); px < std::min<int64_t>(cx, target_.Width());
                 ++px)
                target_.SetPixel(int32_t(px), y0 + row * s + oy, ink);
    };
    if (font_.style & kUnderline) rule(kCellHeight - 1);
    if (font_.style & kStrikeOut) rule(kGlyphTop + 3);
}

// --- fill and images

void SimCanvas::FloodFill(int32_t x, int32_t y, Argb color, FloodMode mode) {
    if (!target_.InBounds(x, y) || brush_.style == BrushStyle::Clear) return;
    uint32_t key = color & 0xFFFFFF;
    auto fillable = [&](int32_t px, int32_t py) {
        bool same = (target_.Pixel(px, py) & 0xFFFFFF) == key;
        return mode == FloodMode::Surface ? same : !same;
    };
    if (!fillable(x, y)) return;
    int32_t w = target_.Width();
    std::vector<uint8_t> seen(size_t(w) * size_t(target_.Height()), 0);
    std::vector<Point> stack{{x, y}};
    seen[size_t(y) * w + x] = 1;
    std::vector<Point> region;
    while (!stack.empty()) {
        Point p = stack.back();
        stack.pop_back();
        region.push_back(p);
        const Point next[4] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
        for (Point q : next) {
            if (!target_.InBounds(q.x, q.y) || seen[size_t(q.y) * w + q.x]) continue;
            seen[size_t(q.y) * w + q.x] = 1;
            if (fillable(q.x, q.y)) stack.push_back(q);
        }
    }
    // Painted after the walk, so a brush of the searched colour cannot leak.
    for (Point p : region) BrushPixel(p.x, p.y);
}

void SimCanvas::DrawImage(int32_t x, int32_t y, const Image& img, bool blend) {
    if (!blend) {
        target_.CopyFrom(img, x, y);
        return;
    }
    Rect c = Clip(Rect{x, y, x + img.Width(), y + img.Height()}, target_);
    for (int32_t ty = c.top; ty < c.bottom; ++ty) {
        for (int32_t tx = c.left; tx < c.right; ++tx) {
            Argb s = img.Pixel(tx - x, ty - y), d = target_.Pixel(tx, ty);
            uint32_t a = s >> 24;
            if (a == 0) continue;
            auto mix = [a](uint32_t sc, uint32_t dc) {
                return (sc * a + dc * (255 - a) + 127) / 255;
            };
            uint32_t da = d >> 24;
            uint32_t oa = a + (da * (255 - a) + 127) / 255;
            uint32_t r = mix(s >> 16 & 0xFF, d >> 16 & 0xFF), g = mix(s >> 8 & 0xFF, d >> 8 & 0xFF),
                     b = mix(s & 0xFF, d & 0xFF);
            target_.SetPixel(tx, ty, oa << 24 | r << 16 | g << 8 | b);
        }
    }
}

// --- painter

std::unique_ptr<ICanvas> SimPainter::Open(Image& target) {
    return std::make_unique<SimCanvas>(target);
}

TextSize SimPainter::MeasureText(const Font& font, const std::string& text) {
    return BitmapFontMeasure(font, text);
}

}  // namespace vz::sim
