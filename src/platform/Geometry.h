#pragma once
// Points, rectangles and window shapes in screen or window pixels.
#include <cstdint>
#include <vector>

namespace vz {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Left and top are inside the rectangle, right and bottom just outside it.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// One row of a window shape: the pixels [left, right) of row y.
struct Span {
    int32_t left = 0;
    int32_t right = 0;
    int32_t y = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// The visible (and clickable) part of a top-level window. Full: the whole
// window rectangle. Otherwise the union of the spans; no spans at all makes the
// window invisible and lets every click through while it keeps its place.
class Region {
public:
    static Region Full() { return Region(); }
    static Region Empty() { return Region(true, {}); }
    static Region FromSpans(std::vector<Span> spans) { return Region(true, std::move(spans)); }

    bool IsFull() const { return !shaped_; }
    bool IsEmpty() const { return shaped_ && spans_.empty(); }
    const std::vector<Span>& Spans() const { return spans_; }
    // Whether the window pixel p belongs to the shape.
    bool Contains(Point p) const {
        if (!shaped_) return true;
        for (const Span& s : spans_)
            if (s.y == p.y && p.x >= s.left && p.x < s.right) return true;
        return false;
    }
    friend bool operator==(const Region&, const Region&) = default;

private:
    Region() = default;
    Region(bool shaped, std::vector<Span> spans) : shaped_(shaped), spans_(std::move(spans)) {}
    bool shaped_ = false;
    std::vector<Span> spans_;
};

}  // namespace vz
