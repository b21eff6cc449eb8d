#include "image/CanvasPicture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vz {

namespace {

__extension__ typedef __int128 Wide;

constexpr uint32_t kRgbMask = 0x00FFFFFFu;
constexpr int32_t kHatchCell = 8;

// On/off run lengths of the dashed styles, starting "on".
struct DashPattern {
    int32_t runs[6] = {};
    int32_t count = 0;
    int32_t period = 0;
};

DashPattern DashFor(PenStyle style) {
    switch (style) {
        case PenStyle::Dash:
            return {{18, 6}, 2, 24};
        case PenStyle::Dot:
            return {{3, 3}, 2, 6};
        case PenStyle::DashDot:
            return {{9, 6, 3, 6}, 4, 24};
        case PenStyle::DashDotDot:
            return {{9, 3, 3, 3, 3, 3}, 6, 24};
        default:
            return {};
    }
}

bool DashOn(const DashPattern& pattern, int64_t pos) {
    if (pattern.count == 0) return true;
    int64_t at = pos % pattern.period;
    for (int32_t i = 0; i < pattern.count; ++i) {
        if (at < pattern.runs[i]) return i % 2 == 0;
        at -= pattern.runs[i];
    }
    return true;
}

int32_t EffectivePenWidth(int32_t width) {
    return std::clamp(width, 1, kMaxPenWidth);
}

// Centres x + 0.5 inside [lo, hi] give the pixels [first, last + 1).
void CentresInside(double lo, double hi, int64_t& first, int64_t& end) {
    first = int64_t(std::ceil(lo - 0.5));
    end = int64_t(std::floor(hi - 0.5)) + 1;
}

}  // namespace

uint32_t ApplyPenMode(PenMode mode, uint32_t p, uint32_t d) {
    uint32_t r = 0;
    switch (mode) {
        case PenMode::Black:
            r = 0;
            break;
        case PenMode::White:
            r = ~0u;
            break;
        case PenMode::Nop:
            r = d;
            break;
        case PenMode::Not:
            r = ~d;
            break;
        case PenMode::Copy:
            r = p;
            break;
        case PenMode::NotCopy:
            r = ~p;
            break;
        case PenMode::MergePenNot:
            r = p | ~d;
            break;
        case PenMode::MaskPenNot:
            r = p & ~d;
            break;
        case PenMode::MergeNotPen:
            r = ~p | d;
            break;
        case PenMode::MaskNotPen:
            r = ~p & d;
            break;
        case PenMode::Merge:
            r = p | d;
            break;
        case PenMode::NotMerge:
            r = ~(p | d);
            break;
        case PenMode::Mask:
            r = p & d;
            break;
        case PenMode::NotMask:
            r = ~(p & d);
            break;
        case PenMode::Xor:
            r = p ^ d;
            break;
        case PenMode::NotXor:
            r = ~(p ^ d);
            break;
    }
    return r & kRgbMask;
}

bool HatchSets(BrushStyle style, int32_t x, int32_t y) {
    int32_t hx = x & (kHatchCell - 1), hy = y & (kHatchCell - 1);
    switch (style) {
        case BrushStyle::Solid:
            return true;
        case BrushStyle::Clear:
            return false;
        case BrushStyle::Horizontal:
            return hy == kHatchCell - 1;
        case BrushStyle::Vertical:
            return hx == kHatchCell - 1;
        case BrushStyle::FDiagonal:
            return hx == hy;
        case BrushStyle::BDiagonal:
            return hx == kHatchCell - 1 - hy;
        case BrushStyle::Cross:
            return hx == kHatchCell - 1 || hy == kHatchCell - 1;
        case BrushStyle::DiagCross:
            return hx == hy || hx == kHatchCell - 1 - hy;
    }
    return false;
}

// A rectangle [l, r) x [t, b) with corners cut by quarter ellipses of radii
// rx, ry; a pixel belongs to it when its centre does.
struct CanvasPicture::RoundShape {
    int64_t l = 0, t = 0, r = 0, b = 0;
    double rx = 0, ry = 0;

    RoundShape(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t ew, int64_t eh)
        : l(left), t(top), r(right), b(bottom) {
        rx = double(std::min<int64_t>(std::llabs(ew), std::max<int64_t>(r - l, 0))) / 2.0;
        ry = double(std::min<int64_t>(std::llabs(eh), std::max<int64_t>(b - t, 0))) / 2.0;
    }

    RowSpan Row(int64_t y) const {
        if (y < t || y >= b || r <= l) return {};
        if (rx <= 0 || ry <= 0) return {l, r};
        double py = double(y) + 0.5, cy = 0;
        if (py < double(t) + ry)
            cy = double(t) + ry;
        else if (py > double(b) - ry)
            cy = double(b) - ry;
        else
            return {l, r};
        double dy = (py - cy) / ry, k = 1.0 - dy * dy;
        if (k < 0) return {};
        double half = rx * std::sqrt(k);
        RowSpan s;
        CentresInside(double(l) + rx - half, double(r) - rx + half, s.left, s.right);
        return s;
    }
};

CanvasPicture::CanvasPicture(int32_t width, int32_t height, uint32_t fill) {
    Resize(width, height, fill);
}

bool CanvasPicture::SizeAllowed(int64_t width, int64_t height) {
    width = std::max<int64_t>(width, 0);
    height = std::max<int64_t>(height, 0);
    return width <= kMaxCanvasSide && height <= kMaxCanvasSide &&
           width * height <= kMaxCanvasPixels;
}

bool CanvasPicture::Resize(int64_t width, int64_t height, uint32_t fill) {
    if (!SizeAllowed(width, height)) return false;
    int32_t w = int32_t(std::max<int64_t>(width, 0)), h = int32_t(std::max<int64_t>(height, 0));
    if (w == width_ && h == height_) return true;
    std::vector<uint32_t> next(size_t(w) * size_t(h), fill & kRgbMask);
    // A side of 0 holds no pixels at all, whatever the other side says.
    int32_t keepW = std::min(w, width_), keepH = keepW > 0 ? std::min(h, height_) : 0;
    for (int32_t y = 0; y < keepH; ++y)
        std::copy_n(pixels_.data() + size_t(y) * size_t(width_), keepW,
                    next.data() + size_t(y) * size_t(w));
    pixels_ = std::move(next);
    width_ = w;
    height_ = h;
    return true;
}

void CanvasPicture::Fill(uint32_t color) {
    std::fill(pixels_.begin(), pixels_.end(), color & kRgbMask);
}

uint32_t CanvasPicture::Pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return kInvalidColor;
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void CanvasPicture::SetPixel(int32_t x, int32_t y, uint32_t color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    At(x, y) = color & kRgbMask;
}

void CanvasPicture::SetFont(const vz::Font& font) {
    font_ = font;
    if (font_.name.size() > kMaxFontNameBytes) font_.name.resize(kMaxFontNameBytes);
}

// --- pixels

void CanvasPicture::PenPixel(int32_t x, int32_t y) {
    uint32_t& p = At(x, y);
    p = ApplyPenMode(pen_.mode, pen_.color, p);
}

// A gap of a dashed pen shows the background: the brush colour when the
// brush is solid, nothing otherwise.
void CanvasPicture::GapPixel(int32_t x, int32_t y) {
    if (brush_.style != BrushStyle::Solid) return;
    uint32_t& p = At(x, y);
    p = ApplyPenMode(pen_.mode, brush_.color, p);
}

void CanvasPicture::BrushSpan(int32_t y, int64_t left, int64_t right, bool withMode) {
    if (brush_.style == BrushStyle::Clear || y < 0 || y >= height_) return;
    int32_t x0 = int32_t(std::max<int64_t>(left, 0));
    int32_t x1 = int32_t(std::min<int64_t>(right, width_));
    if (x1 <= x0) return;
    uint32_t* row = &At(0, y);
    uint32_t color = brush_.color & kRgbMask;
    bool plain = !withMode || pen_.mode == PenMode::Copy;
    if (brush_.style == BrushStyle::Solid && plain) {
        std::fill(row + x0, row + x1, color);
        return;
    }
    for (int32_t x = x0; x < x1; ++x) {
        if (!HatchSets(brush_.style, x, y)) continue;
        row[x] = plain ? color : ApplyPenMode(pen_.mode, color, row[x]);
    }
}

void CanvasPicture::FillRect(const Rect& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    int32_t y0 = std::max(r.top, 0), y1 = std::min(r.bottom, height_);
    for (int32_t y = y0; y < y1; ++y) BrushSpan(y, r.left, r.right, false);
}

// --- lines

void CanvasPicture::LineTo(int32_t x, int32_t y) {
    Point from = penPos_, to{x, y};
    penPos_ = to;
    if (pen_.style == PenStyle::Clear || IsEmpty()) return;
    int32_t width = EffectivePenWidth(pen_.width);
    if (width > 1)
        WideLine(from, to, width);
    else
        ThinLine(from, to);
}

// Steps along the major axis; the minor coordinate of step i is i * minor /
// major rounded to the nearest pixel, halves towards the start. The end point
// is left out. Only the steps that land in the picture are visited, so a line
// from far outside costs no more than one that starts inside.
void CanvasPicture::ThinLine(Point from, Point to) {
    int64_t dx = int64_t(to.x) - from.x, dy = int64_t(to.y) - from.y;
    int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    if (adx == 0 && ady == 0) return;
    bool xMajor = adx >= ady;
    int64_t major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
    int64_t majorStart = xMajor ? from.x : from.y, minorStart = xMajor ? from.y : from.x;
    int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
    int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
    int64_t majorLimit = xMajor ? width_ : height_, minorLimit = xMajor ? height_ : width_;
    // Steps i whose major coordinate lies in [0, majorLimit).
    int64_t first = 0, end = major;
    if (majorStep > 0) {
        first = std::max(first, -majorStart);
        end = std::min(end, majorLimit - majorStart);
    } else {
        first = std::max(first, majorStart - majorLimit + 1);
        end = std::min(end, majorStart + 1);
    }
    DashPattern dash = DashFor(pen_.style);
    for (int64_t i = first; i < end; ++i) {
        int64_t offset = int64_t((Wide(2) * i * minor + major - 1) / (Wide(2) * major));
        int64_t m = majorStart + majorStep * i, n = minorStart + minorStep * offset;
        if (n < 0 || n >= minorLimit) continue;
        int32_t px = int32_t(xMajor ? m : n), py = int32_t(xMajor ? n : m);
        if (DashOn(dash, i))
            PenPixel(px, py);
        else
            GapPixel(px, py);
    }
}

// The pixels whose centres lie within width / 2 of the segment between the
// two points' centres: a stroke with round caps. Each pixel is combined with
// the pen once, so Xor strokes do not cancel themselves.
void CanvasPicture::WideLine(Point from, Point to, int32_t width) {
    double radius = width / 2.0;
    double ax = from.x + 0.5, ay = from.y + 0.5, bx = to.x + 0.5, by = to.y + 0.5;
    double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy, len = std::sqrt(len2);
    int64_t y0 = std::max<int64_t>(0, int64_t(std::floor(std::min(ay, by) - radius)));
    int64_t y1 = std::min<int64_t>(height_, int64_t(std::ceil(std::max(ay, by) + radius)) + 1);
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (int64_t y = y0; y < y1; ++y) {
        double py = double(y) + 0.5, lo = kInf, hi = -kInf;
        auto cap = [&](double cx, double cy) {
            double k = radius * radius - (py - cy) * (py - cy);
            if (k < 0) return;
            double s = std::sqrt(k);
            lo = std::min(lo, cx - s);
            hi = std::max(hi, cx + s);
        };
        cap(ax, ay);
        cap(bx, by);
        if (len2 > 0) {
            // Along the segment: 0 <= (P - A) . d <= len2, |d x (P - A)| <= r len.
            double sLo = -kInf, sHi = kInf;
            auto within = [&](double coef, double constant, double low, double high) {
                // low <= coef * px + constant <= high
                if (coef == 0) {
                    if (constant < low || constant > high) sLo = kInf, sHi = -kInf;
                    return;
                }
                double u = (low - constant) / coef, v = (high - constant) / coef;
                if (u > v) std::swap(u, v);
                sLo = std::max(sLo, u);
                sHi = std::min(sHi, v);
            };
            within(dx, -ax * dx + (py - ay) * dy, 0, len2);
            within(-dy, dx * (py - ay) + dy * ax, -radius * len, radius * len);
            if (sLo <= sHi) lo = std::min(lo, sLo), hi = std::max(hi, sHi);
        }
        if (lo > hi) continue;
        int64_t first = 0, end = 0;
        CentresInside(lo, hi, first, end);
        first = std::max<int64_t>(first, 0);
        end = std::min<int64_t>(end, width_);
        for (int64_t x = first; x < end; ++x) PenPixel(int32_t(x), int32_t(y));
    }
}

// --- shapes

void CanvasPicture::RoundRect(const Rect& r0, int32_t ellipseWidth, int32_t ellipseHeight) {
    if (IsEmpty()) return;
    int64_t l = std::min(r0.left, r0.right), r = std::max(r0.left, r0.right);
    int64_t t = std::min(r0.top, r0.bottom), b = std::max(r0.top, r0.bottom);
    if (pen_.style == PenStyle::Clear) {
        FillRound(RoundShape(l, t, r - 1, b - 1, ellipseWidth, ellipseHeight), true);
        return;
    }
    int32_t width = EffectivePenWidth(pen_.width);
    int64_t grow = pen_.style == PenStyle::InsideFrame ? 0 : (width - 1) / 2;
    RoundShape outer(l - grow, t - grow, r + grow, b + grow, int64_t(ellipseWidth) + 2 * grow,
                     int64_t(ellipseHeight) + 2 * grow);
    if (ellipseWidth == 0 || ellipseHeight == 0) outer.rx = outer.ry = 0;
    OutlineRound(outer, width);
}

void CanvasPicture::FillRound(const RoundShape& shape, bool withMode) {
    int64_t y0 = std::max<int64_t>(shape.t, 0), y1 = std::min<int64_t>(shape.b, height_);
    for (int64_t y = y0; y < y1; ++y) {
        RowSpan s = shape.Row(y);
        BrushSpan(int32_t(y), s.left, s.right, withMode);
    }
}

// The pen covers the shape's pixels that have a pixel outside the shape
// within penWidth steps (up, down, left, right); the brush fills the rest.
void CanvasPicture::OutlineRound(const RoundShape& outer, int32_t penWidth) {
    bool dashed = penWidth == 1 && DashFor(pen_.style).count > 0;
    std::vector<Point> rim;
    int64_t y0 = std::max<int64_t>(outer.t, 0), y1 = std::min<int64_t>(outer.b, height_);
    for (int64_t y = y0; y < y1; ++y) {
        RowSpan row = outer.Row(y);
        if (row.right <= row.left) continue;
        RowSpan inner = row;
        for (int64_t dy = -penWidth; dy <= penWidth && inner.left < inner.right; ++dy) {
            RowSpan other = outer.Row(y + dy);
            int64_t shrink = penWidth - std::llabs(dy);
            inner.left = std::max(inner.left, other.left + shrink);
            inner.right = std::min(inner.right, other.right - shrink);
        }
        if (inner.right <= inner.left) inner = {row.right, row.right};
        BrushSpan(int32_t(y), inner.left, inner.right, true);
        auto pen = [&](int64_t from, int64_t to) {
            from = std::max<int64_t>(from, 0);
            to = std::min<int64_t>(to, width_);
            for (int64_t x = from; x < to; ++x) {
                if (dashed)
                    rim.push_back(Point{int32_t(x), int32_t(y)});
                else
                    PenPixel(int32_t(x), int32_t(y));
            }
        };
        pen(row.left, inner.left);
        pen(inner.right, row.right);
    }
    if (dashed) DashedRim(rim, outer);
}

// A dashed outline counts its pattern around the shape clockwise from the
// left end of the top edge, ordering the rim pixels by their angle about the
// shape's centre.
void CanvasPicture::DashedRim(const std::vector<Point>& rim, const RoundShape& outer) {
    double cx = (double(outer.l) + double(outer.r)) / 2.0;
    double cy = (double(outer.t) + double(outer.b)) / 2.0;
    // Angles measured clockwise on screen from the direction of the top-left
    // corner pixel, so the walk starts with it.
    double start = std::atan2(double(outer.t) + 0.5 - cy, double(outer.l) + 0.5 - cx);
    constexpr double kTurn = 2.0 * 3.14159265358979323846;
    std::vector<std::pair<double, Point>> order;
    order.reserve(rim.size());
    for (Point p : rim) {
        double a = std::atan2(p.y + 0.5 - cy, p.x + 0.5 - cx) - start;
        while (a < 0) a += kTurn;
        while (a >= kTurn) a -= kTurn;
        order.emplace_back(a, p);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    DashPattern dash = DashFor(pen_.style);
    for (size_t i = 0; i < order.size(); ++i) {
        Point p = order[i].second;
        if (DashOn(dash, int64_t(i)))
            PenPixel(p.x, p.y);
        else
            GapPixel(p.x, p.y);
    }
}

// --- flood fill

// Scan-line fill: each popped seed grows into the longest run of unvisited
// fillable pixels on its row, and the rows above and below get one seed per
// run they have under it. Every pixel is visited once and the seed stack
// holds at most two seeds per run, so the cost is bounded by the picture.
void CanvasPicture::FloodFill(int32_t x, int32_t y, uint32_t border) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    if (brush_.style == BrushStyle::Clear) return;
    border &= kRgbMask;
    if (At(x, y) == border) return;
    const size_t w = size_t(width_);
    // One byte per pixel: set for border pixels and for pixels already
    // filled, so the walk tests one byte and never rereads the picture.
    std::vector<uint8_t> closed(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) closed[i] = pixels_[i] == border;
    const bool solid = brush_.style == BrushStyle::Solid;
    const uint32_t color = brush_.color & kRgbMask;
    // A seed remembers the run it was found from (row y - dir, columns
    // [fromLeft, fromRight]): that part of the way back is filled already.
    struct Seed {
        int32_t x, y, dir, fromLeft, fromRight;
    };
    std::vector<Seed> seeds{{x, y, 0, 0, -1}};
    auto scan = [&](int32_t ny, int32_t dir, int32_t from, int32_t to, int32_t left,
                    int32_t right) {
        if (ny < 0 || ny >= height_ || to < from) return;
        const uint8_t* next = &closed[size_t(ny) * w];
        for (int32_t nx = from; nx <= to; ++nx) {
            if (next[nx]) continue;
            seeds.push_back(Seed{nx, ny, dir, left, right});
            while (nx <= to && !next[nx]) ++nx;
        }
    };
    while (!seeds.empty()) {
        Seed s = seeds.back();
        seeds.pop_back();
        uint8_t* row = &closed[size_t(s.y) * w];
        if (row[s.x]) continue;
        int32_t left = s.x, right = s.x;
        while (left > 0 && !row[left - 1]) --left;
        while (right + 1 < width_ && !row[right + 1]) ++right;
        std::fill(row + left, row + right + 1, uint8_t(1));
        if (solid)
            std::fill(&At(left, s.y), &At(right, s.y) + 1, color);
        else
            BrushSpan(s.y, left, int64_t(right) + 1, false);
        if (s.dir == 0) {
            scan(s.y - 1, -1, left, right, left, right);
            scan(s.y + 1, 1, left, right, left, right);
            continue;
        }
        scan(s.y + s.dir, s.dir, left, right, left, right);
        // Back towards the run this one came from: only beyond its ends.
        scan(s.y - s.dir, -s.dir, left, std::min(right, s.fromLeft - 1), left, right);
        scan(s.y - s.dir, -s.dir, std::max(left, s.fromRight + 1), right, left, right);
    }
}

// --- text

TextSize CanvasPicture::MeasureText(IPainter& painter, const std::string& text) const {
    return painter.MeasureText(font_, text);
}

void CanvasPicture::DrawText(IPainter& painter, int32_t x, int32_t y, const std::string& text) {
    if (IsEmpty() || text.empty()) return;
    TextSize size = MeasureText(painter, text);
    int64_t right = int64_t(x) + std::max(size.width, 0);
    int64_t bottom = int64_t(y) + std::max(size.height, 0);
    if (brush_.style == BrushStyle::Solid) {
        int64_t y0 = std::max<int64_t>(y, 0), y1 = std::min<int64_t>(bottom, height_);
        for (int64_t row = y0; row < y1; ++row) BrushSpan(int32_t(row), x, right, false);
    }
    // Slanted text may reach past its measured width; allow a line's height.
    int64_t reach = int64_t(std::max(size.width, 0)) + std::max(size.height, 0);
    Rect clip{int32_t(std::clamp<int64_t>(-int64_t(x), 0, reach)),
              int32_t(std::clamp<int64_t>(-int64_t(y), 0, size.height)),
              int32_t(std::clamp<int64_t>(int64_t(width_) - x, 0, reach)),
              int32_t(std::clamp<int64_t>(int64_t(height_) - y, 0, size.height))};
    if (clip.IsEmpty()) return;
    TextMask mask = painter.RenderText(font_, text, clip);
    if (mask.ink.size() !=
        size_t(std::max(mask.area.Width(), 0)) * size_t(std::max(mask.area.Height(), 0)))
        return;
    uint32_t ink = WindowsColorFromArgb(font_.color);
    int32_t my0 = std::max(mask.area.top, clip.top), my1 = std::min(mask.area.bottom, clip.bottom);
    int32_t mx0 = std::max(mask.area.left, clip.left), mx1 = std::min(mask.area.right, clip.right);
    for (int32_t my = my0; my < my1; ++my)
        for (int32_t mx = mx0; mx < mx1; ++mx)
            if (mask.Inked(mx, my)) At(int32_t(int64_t(x) + mx), int32_t(int64_t(y) + my)) = ink;
}

// --- conversions

Image CanvasPicture::ToImage() const {
    std::vector<Argb> out(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) out[i] = ArgbFromWindowsColor(pixels_[i]);
    return Image(width_, height_, std::move(out));
}

TBitmap32 CanvasPicture::ToBitmap32() const {
    TBitmap32 surface(width_, height_);
    TColor32* bits = surface.Bits();
    for (size_t i = 0; i < pixels_.size(); ++i) bits[i] = ArgbFromWindowsColor(pixels_[i]);
    return surface;
}

bool CanvasPicture::FromBitmap32(const TBitmap32& surface) {
    if (!SizeAllowed(surface.Width(), surface.Height())) return false;
    std::vector<uint32_t> next(surface.Pixels().size());
    for (size_t i = 0; i < next.size(); ++i) next[i] = WindowsColorFromArgb(surface.Pixels()[i]);
    width_ = surface.Width();
    height_ = surface.Height();
    pixels_ = std::move(next);
    return true;
}

std::vector<Span> CanvasPicture::RegionSpans(uint32_t keyColor) const {
    keyColor &= kRgbMask;
    std::vector<Span> spans;
    for (int32_t y = 0; y < height_ && width_ > 0; ++y) {
        const uint32_t* row = pixels_.data() + size_t(y) * size_t(width_);
        int32_t x = 0;
        while (x < width_) {
            while (x < width_ && row[x] == keyColor) ++x;
            if (x == width_) break;
            int32_t start = x;
            while (x < width_ && row[x] != keyColor) ++x;
            spans.push_back(Span{start, x, y});
        }
    }
    return spans;
}

}  // namespace vz
