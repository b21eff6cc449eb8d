/*
 * Exercises CanvasPicture, a pixel grid in Windows colour order with a current pen, brush and pen
 * position, through lines, pen modes, rectangles, rounded rectangles, flood fill, resizing and
 * text drawn via the simulated painter. Most tests build a picture with Blank and UsePen, draw on
 * it, and compare the result with ASCII art from Art, so each expected string reads as the picture
 * row by row. Flood fill is also checked against ReferenceFill on random noise. Several cases push
 * coordinates to the int32 extremes to check that drawing stays inside the picture.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "image/CanvasPicture.h"
#include "platform/sim/SimPainter.h"

namespace vz {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;  // Windows colours: 0x00BBGGRR
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kGrey = 0x808080;

// The picture as rows of characters: each colour by its letter in `names`,
// '?' for any other colour.
std::string Art(const CanvasPicture& p, const std::map<uint32_t, char>& names) {
    // Rows run top to bottom, each ending in '\n', so a W by H picture gives H times (W + 1)
    // characters.
    std::string out;
    for (int32_t y = 0; y < p.Height(); ++y) {
        for (int32_t x = 0; x < p.Width(); ++x) {
            auto it = names.find(p.Pixel(x, y));
            out += it == names.end() ? '?' : it->second;
        }
        out += '\n';
    }
    return out;
}

// Green has no letter here, so any green pixel would show as '?' in the art.
const std::map<uint32_t, char> kNames{{kWhite, '.'}, {kBlack, '#'}, {kGrey, 'o'}, {kRed, 'r'}};

CanvasPicture Blank(int32_t w, int32_t h) {
    return CanvasPicture(w, h, kWhite);
}

void UsePen(CanvasPicture& p, uint32_t color, PenStyle style = PenStyle::Solid, int32_t width = 1,
            PenMode mode = PenMode::Copy) {
    // CanvasPen lists mode before style, the reverse of this helper's parameters, so the order is
    // swapped here.
    p.SetPen(CanvasPen{color, mode, style, width});
}

// --- lines

struct LineCase {
    // One line case: the pen moves to from, draws to to, and the 8 by 4 picture must then match
    // art.
    const char* name;
    Point from, to;
    const char* art;
};

// The end point is left out: (1,1) to (6,1) inks x 1 to 5, and the backwards line inks x 6 down to
// 2. In the shallow case, with slope 1/4, the row y = x/4 rounds to the nearest row and exact
// halves go towards the start: x = 2 gives 0.5 and stays on row 0, x = 6 gives 1.5 and stays on
// row 1, and x = 7 gives 1.75 and moves to row 2.
TEST(CanvasLines, LeaveOutTheirEndPointAndRoundToTheNearestRow) {
    const LineCase cases[] = {
        {"horizontal",
         {1, 1},
         {6, 1},
         "........\n"
         ".#####..\n"
         "........\n"
         "........\n"},
        {"backwards",
         {6, 1},
         {1, 1},
         "........\n"
         "..#####.\n"
         "........\n"
         "........\n"},
        {"vertical",
         {2, 0},
         {2, 3},
         "..#.....\n"
         "..#.....\n"
         "..#.....\n"
         "........\n"},
        {"shallow, halves towards the start",
         {0, 0},
         {8, 2},
         "###.....\n"
         "...####.\n"
         ".......#\n"
         "........\n"},
        {"shallow backwards",
         {8, 3},
         {0, 1},
         "........\n"
         ".#......\n"
         "..####..\n"
         "......##\n"},
        {"diagonal",
         {0, 0},
         {4, 4},
         "#.......\n"
         ".#......\n"
         "..#.....\n"
         "...#....\n"},
        {"steep",
         {1, 0},
         {3, 4},
         ".#......\n"
         ".#......\n"
         "..#.....\n"
         "..#.....\n"},
        {"a single point draws nothing",
         {3, 2},
         {3, 2},
         "........\n"
         "........\n"
         "........\n"
         "........\n"},
    };
    for (const LineCase& c : cases) {
        CanvasPicture p = Blank(8, 4);
        UsePen(p, kBlack);
        p.MoveTo(c.from.x, c.from.y);
        p.LineTo(c.to.x, c.to.y);
        EXPECT_EQ(Art(p, kNames), c.art) << c.name;
        // After LineTo the pen position is the target, even when nothing was drawn.
        EXPECT_EQ(p.PenPos(), c.to) << c.name;
    }
}

TEST(CanvasLines, FarOutsideEndsDrawOnlyTheVisiblePartOnTheSamePath) {
    CanvasPicture p = Blank(6, 6);
    UsePen(p, kBlack);
    // The whole diagonal through the picture, from two billion pixels away.
    p.MoveTo(-1000000000, -1000000000);
    // The point (x, x) lies on the line from (-1e9, -1e9), so only the picture's diagonal may be
    // inked.
    p.LineTo(1000000000, 1000000000);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(p.Pixel(x, y), x == y ? kBlack : kWhite);

    CanvasPicture q = Blank(6, 3);
    UsePen(q, kBlack);
    // The span from INT32_MIN to INT32_MAX is about 4.29 billion, beyond int32, yet row 1 must be
    // inked exactly across the picture.
    q.MoveTo(INT32_MIN, 1);
    q.LineTo(INT32_MAX, 1);
    EXPECT_EQ(Art(q, kNames), "......\n######\n......\n");
    // Wholly outside: nothing.
    q.MoveTo(INT32_MIN, INT32_MIN);
    q.LineTo(INT32_MAX, INT32_MIN);
    EXPECT_EQ(Art(q, kNames), "......\n######\n......\n");
}

TEST(CanvasLines, FarOutsideWideStrokesAndShapesCoverOnlyThePicture) {
    CanvasPicture p = Blank(6, 5);
    // A 3-wide pen on row 2 covers rows 1 to 3, one row on each side of the path.
    UsePen(p, kBlack, PenStyle::Solid, 3);
    p.MoveTo(INT32_MIN, 2);
    p.LineTo(INT32_MAX, 2);
    EXPECT_EQ(Art(p, kNames), "......\n######\n######\n######\n......\n");

    // A shape around the whole picture, far beyond it on every side: only
    // its inside shows, whatever the pen.
    for (PenStyle style : {PenStyle::Solid, PenStyle::Dot, PenStyle::InsideFrame}) {
        CanvasPicture q = Blank(6, 5);
        // Width 5 with each style: the outline lies far outside the picture, so every pixel takes
        // the brush's grey.
        UsePen(q, kBlack, style, 5);
        q.SetBrush(CanvasBrush{kGrey, BrushStyle::Solid});
        q.RoundRect(Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 8, 4);
        EXPECT_EQ(Art(q, kNames), "oooooo\noooooo\noooooo\noooooo\noooooo\n") << int(style);
    }
}

// The dot pattern starts at each line's first pixel. With a solid brush the off pixels take the
// brush colour, red; with a clear brush they are left alone. Row 1 runs right to left from x 13:
// on at 13 to 11, off at 10 to 8, on at 7 to 5, off at 4 to 2, and on at 1, with x 0 being the end
// point that is left out.
TEST(CanvasLines, DashedPensCountFromTheStartAndFillGapsOnlyWithASolidBrush) {
    // Dots are 3 on, 3 off.
    CanvasPicture p = Blank(14, 2);
    UsePen(p, kBlack, PenStyle::Dot);
    p.SetBrush(CanvasBrush{kRed, BrushStyle::Solid});
    p.MoveTo(0, 0);
    p.LineTo(13, 0);
    p.SetBrush(CanvasBrush{kRed, BrushStyle::Clear});
    p.MoveTo(13, 1);
    p.LineTo(0, 1);
    EXPECT_EQ(Art(p, kNames),
              "###rrr###rrr#.\n"
              ".#...###...###\n");
}

// Unlike thin lines, the 3-wide stroke reaches past both ends: from x 2 to 6 it covers x 1 to 7
// and rows 1 to 3, a radius-1 cap at each end.
TEST(CanvasLines, WidePensAreRoundCappedStrokesThroughBothEnds) {
    CanvasPicture p = Blank(9, 5);
    UsePen(p, kBlack, PenStyle::Dash, 3);  // wide pens draw every style solid
    p.MoveTo(2, 2);
    p.LineTo(6, 2);
    EXPECT_EQ(Art(p, kNames),
              ".........\n"
              ".#######.\n"
              ".#######.\n"
              ".#######.\n"
              ".........\n");

    // Each pixel meets the pen once, so an Xor stroke over itself does not
    // cancel out.
    CanvasPicture q = Blank(9, 5);
    // White Xor white gives black, so a pixel combined twice would return to white and the art
    // would differ from p's.
    UsePen(q, kWhite, PenStyle::Solid, 3, PenMode::Xor);
    q.MoveTo(2, 2);
    q.LineTo(6, 2);
    EXPECT_EQ(Art(q, kNames), Art(p, kNames));
}

TEST(CanvasLines, ClearPenDrawsNothing) {
    CanvasPicture p = Blank(4, 2);
    UsePen(p, kBlack, PenStyle::Clear);
    p.MoveTo(0, 0);
    p.LineTo(4, 0);
    EXPECT_EQ(Art(p, kNames), "....\n....\n");
}

// --- pen modes

TEST(CanvasPenModes, CombinePenAndPixelBitwise) {
    // With these two patterns every mode gives a different result; for example Xor gives 3C^00,
    // 0F^F0, AA^CC = 0x3CFF66, and Mask gives 00, 00, CC&AA = 0x000088.
    constexpr uint32_t kPen = 0x00F0CC;
    constexpr uint32_t kDst = 0x3C0FAA;
    struct ModeCase {
        PenMode mode;
        uint32_t expected;
    };
    const ModeCase cases[] = {
        {PenMode::Black, 0x000000},       {PenMode::White, 0xFFFFFF},
        {PenMode::Nop, 0x3C0FAA},         {PenMode::Not, 0xC3F055},
        {PenMode::Copy, 0x00F0CC},        {PenMode::NotCopy, 0xFF0F33},
        {PenMode::MergePenNot, 0xC3F0DD}, {PenMode::MaskPenNot, 0x00F044},
        {PenMode::MergeNotPen, 0xFF0FBB}, {PenMode::MaskNotPen, 0x3C0F22},
        {PenMode::Merge, 0x3CFFEE},       {PenMode::NotMerge, 0xC30011},
        {PenMode::Mask, 0x000088},        {PenMode::NotMask, 0xFFFF77},
        {PenMode::Xor, 0x3CFF66},         {PenMode::NotXor, 0xC30099},
    };
    for (const ModeCase& c : cases) {
        CanvasPicture p(3, 1, kDst);
        UsePen(p, kPen, PenStyle::Solid, 1, c.mode);
        p.MoveTo(0, 0);
        p.LineTo(2, 0);
        // Pixel 1 lies on the line; pixel 2 is its end point, which LineTo leaves out, so it keeps
        // the destination colour.
        EXPECT_EQ(p.Pixel(1, 0), c.expected) << int(c.mode);
        EXPECT_EQ(p.Pixel(2, 0), kDst) << int(c.mode);
    }
}

// --- rectangles

TEST(CanvasRectangles, FillRectExcludesRightAndBottomAndIgnoresReversedCorners) {
    CanvasPicture p = Blank(6, 4);
    p.SetBrush(CanvasBrush{kBlack, BrushStyle::Solid});
    // Right and bottom are exclusive: {1, 1, 4, 3} covers x 1 to 3 and y 1 to 2, six pixels.
    // Unlike RoundRect, FillRect does not reorder reversed corners.
    p.FillRect(Rect{1, 1, 4, 3});
    p.FillRect(Rect{5, 3, 4, 2});  // right < left: nothing
    EXPECT_EQ(Art(p, kNames),
              "......\n"
              ".###..\n"
              ".###..\n"
              "......\n");
    // Far out on every side: the whole picture, nothing more.
    p.SetBrush(CanvasBrush{kGrey, BrushStyle::Solid});
    p.FillRect(Rect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    EXPECT_EQ(Art(p, kNames), "oooooo\noooooo\noooooo\noooooo\n");
}

TEST(CanvasRectangles, HatchBrushesDrawTheirLinesAndLeaveTheRest) {
    // In this 8 by 8 case the backward-diagonal hatch inks the pixels where x + y is 7, and the
    // horizontal hatch over rows 4 to 7 inks only row 7; pixels between hatch lines keep what they
    // had, so the black diagonal survives in rows 4 to 6.
    CanvasPicture p(8, 8, kWhite);
    p.SetBrush(CanvasBrush{kBlack, BrushStyle::BDiagonal});
    p.FillRect(Rect{0, 0, 8, 8});
    p.SetBrush(CanvasBrush{kGrey, BrushStyle::Horizontal});
    p.FillRect(Rect{0, 4, 8, 8});
    EXPECT_EQ(Art(p, kNames),
              ".......#\n"
              "......#.\n"
              ".....#..\n"
              "....#...\n"
              "...#....\n"
              "..#.....\n"
              ".#......\n"
              "oooooooo\n");
}

TEST(CanvasRectangles, RoundedCornersOutlinedWithThePenFilledWithTheBrush) {
    // The outline lies on the rect's last column and row (x 9, y 7), so the shape spans all of the
    // 10 by 8 rect; the 8 by 8 corner ellipses cut two pixels from each end of the top and bottom
    // rows.
    CanvasPicture p = Blank(10, 8);
    UsePen(p, kBlack);
    p.SetBrush(CanvasBrush{kGrey, BrushStyle::Solid});
    p.RoundRect(Rect{0, 0, 10, 8}, 8, 8);
    EXPECT_EQ(Art(p, kNames),
              "..######..\n"
              ".#oooooo#.\n"
              "#oooooooo#\n"
              "#oooooooo#\n"
              "#oooooooo#\n"
              "#oooooooo#\n"
              ".#oooooo#.\n"
              "..######..\n");

    // The drawing action's corners, 8 wide and 4 high, on a flat box; the
    // corners given the other way round are put in order.
    CanvasPicture q = Blank(10, 6);
    UsePen(q, kBlack);
    q.SetBrush(CanvasBrush{kGrey, BrushStyle::Solid});
    q.RoundRect(Rect{10, 6, 0, 0}, 8, 4);
    EXPECT_EQ(Art(q, kNames),
              ".########.\n"
              "#oooooooo#\n"
              "#oooooooo#\n"
              "#oooooooo#\n"
              "#oooooooo#\n"
              ".########.\n");

    // Without a pen the fill loses its last column and row.
    CanvasPicture r = Blank(10, 6);
    UsePen(r, kBlack, PenStyle::Clear);
    r.SetBrush(CanvasBrush{kGrey, BrushStyle::Solid});
    r.RoundRect(Rect{0, 0, 10, 6}, 8, 4);
    EXPECT_EQ(Art(r, kNames),
              ".ooooooo..\n"
              "ooooooooo.\n"
              "ooooooooo.\n"
              "ooooooooo.\n"
              ".ooooooo..\n"
              "..........\n");
}

TEST(CanvasRectangles, WideOutlinesStraddleTheEdgeUnlessInsideFrame) {
    // The 3-wide Solid outline is centred on the rect's outermost pixels, 2 and 11 across, so it
    // reaches one pixel outside and leaves the fill from 4; InsideFrame moves the whole outline
    // inside the rect, so the fill starts one pixel further in, at 5.
    struct WideCase {
        PenStyle style;
        Rect penBox;   // every pixel the shape covers
        Rect fillBox;  // the brush part inside it
    };
    const WideCase cases[] = {
        {PenStyle::Solid, {1, 1, 13, 11}, {4, 4, 10, 8}},
        {PenStyle::InsideFrame, {2, 2, 12, 10}, {5, 5, 9, 7}},
    };
    for (const WideCase& c : cases) {
        CanvasPicture p = Blank(14, 12);
        UsePen(p, kBlack, c.style, 3);
        p.SetBrush(CanvasBrush{kGrey, BrushStyle::Solid});
        p.Rectangle(Rect{2, 2, 12, 10});
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 14; ++x) {
                // The fill box is tested before the pen box, so a pixel in both is expected grey.
                uint32_t want = c.fillBox.Contains({x, y})  ? kGrey
                                : c.penBox.Contains({x, y}) ? kBlack
                                                            : kWhite;
                ASSERT_EQ(p.Pixel(x, y), want) << int(c.style) << " at " << x << "," << y;
            }
    }
}

TEST(CanvasRectangles, ShapeModeAppliesToOutlineAndFill) {
    // Xor twice restores the picture: the classic rubber band.
    CanvasPicture p(12, 8, kGrey);
    UsePen(p, kWhite, PenStyle::Solid, 1, PenMode::Xor);
    p.SetBrush(CanvasBrush{kRed, BrushStyle::Solid});
    p.RoundRect(Rect{1, 1, 11, 7}, 8, 4);
    // The outline pixel (1, 3) and the inner pixel (5, 3) are each combined once: grey^white and
    // grey^red.
    EXPECT_EQ(p.Pixel(1, 3), kGrey ^ kWhite);
    EXPECT_EQ(p.Pixel(5, 3), kGrey ^ kRed);
    p.RoundRect(Rect{1, 1, 11, 7}, 8, 4);
    EXPECT_EQ(p.Pixels(), CanvasPicture(12, 8, kGrey).Pixels());
}

TEST(CanvasRectangles, DashedOutlineAlternatesAroundTheShape) {
    CanvasPicture p = Blank(30, 20);
    UsePen(p, kBlack, PenStyle::Dot);
    p.SetBrush(CanvasBrush{kGrey, BrushStyle::Clear});
    p.Rectangle(Rect{0, 0, 30, 20});
    // Top edge from the left: three on, three off.
    EXPECT_EQ(Art(p, kNames).substr(0, 13), "###...###...#");
    // The rim has 2 x 30 + 2 x 18 = 96 pixels, which is 16 full cycles of three on and three off,
    // so exactly 48 are inked while the inside stays white.
    int inked = 0, gaps = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            bool rim = x == 0 || y == 0 || x == 29 || y == 19;
            if (!rim) {
                ASSERT_EQ(p.Pixel(x, y), kWhite);
            } else {
                (p.Pixel(x, y) == kBlack ? inked : gaps)++;
            }
        }
    EXPECT_EQ(inked + gaps, 96);
    EXPECT_EQ(inked, 48);
}

// --- flood fill

// A plain 4-connected breadth-first fill, for comparison.
std::vector<uint32_t> ReferenceFill(const CanvasPicture& p, int32_t sx, int32_t sy, uint32_t border,
                                    uint32_t paint) {
    std::vector<uint32_t> out = p.Pixels();
    // A start pixel in the border colour fills nothing; the caller must pass a start inside the
    // picture, as it is indexed without a bounds check.
    if (p.Pixel(sx, sy) == border) return out;
    // Pixels are marked when queued, not when painted, so each one is queued at most once.
    std::vector<uint8_t> seen(out.size(), 0);
    std::deque<Point> queue{{sx, sy}};
    seen[size_t(sy) * p.Width() + sx] = 1;
    while (!queue.empty()) {
        Point q = queue.front();
        queue.pop_front();
        out[size_t(q.y) * p.Width() + q.x] = paint;
        const Point next[] = {{q.x + 1, q.y}, {q.x - 1, q.y}, {q.x, q.y + 1}, {q.x, q.y - 1}};
        for (Point n : next) {
            if (n.x < 0 || n.y < 0 || n.x >= p.Width() || n.y >= p.Height()) continue;
            size_t i = size_t(n.y) * p.Width() + n.x;
            // Any colour other than the border is filled, whatever the start colour, and each
            // pixel is tested against the original picture, not against the painted copy.
            if (seen[i] || p.Pixel(n.x, n.y) == border) continue;
            seen[i] = 1;
            queue.push_back(n);
        }
    }
    return out;
}

TEST(CanvasFloodFill, FillsUpToTheBorderColourThroughEveryTurn) {
    // A spiral: the fill has to run up, down, left and right to reach its end.
    const char* maze =
        "##########\n"
        "#........#\n"
        "#.######.#\n"
        "#.#....#.#\n"
        "#.#.##.#.#\n"
        "#.#..#...#\n"
        "#.####.###\n"
        "#......#r.\n"
        "##########\n";
    CanvasPicture p = Blank(10, 9);
    // i also steps once per row past the '\n', which is why the outer loop increments it too.
    for (int32_t y = 0, i = 0; y < 9; ++y, ++i)
        for (int32_t x = 0; x < 10; ++x, ++i)
            p.SetPixel(x, y, maze[i] == '#' ? kBlack : maze[i] == 'r' ? kRed : kWhite);
    p.SetBrush(CanvasBrush{kGrey, BrushStyle::Solid});
    // (4, 4) is a wall pixel and x = -1 lies outside the picture, so neither call changes
    // anything.
    p.FloodFill(4, 4, kBlack);   // starts on a wall: nothing
    p.FloodFill(-1, 4, kWhite);  // outside: nothing
    // From (4, 3) the fill follows the spiral to every open cell; the red pixel and the white one
    // to its right are shut off by black on row 6 and at x 7.
    p.FloodFill(4, 3, kBlack);
    EXPECT_EQ(Art(p, kNames),
              "##########\n"
              "#oooooooo#\n"
              "#o######o#\n"
              "#o#oooo#o#\n"
              "#o#o##o#o#\n"
              "#o#oo#ooo#\n"
              "#o####o###\n"
              "#oooooo#r.\n"  // a pocket of its own
              "##########\n");
}

TEST(CanvasFloodFill, MatchesAPlainBreadthFirstFillOnNoise) {
    // The fixed seed keeps the twenty rounds the same on every run. The border comes from the same
    // three colours, so it may equal the start pixel's colour, and then both fills leave the
    // picture unchanged.
    std::mt19937 random(7);
    const uint32_t colors[] = {kWhite, kBlack, kRed};
    for (int round = 0; round < 20; ++round) {
        CanvasPicture p(37, 23, kWhite);
        for (int32_t y = 0; y < 23; ++y)
            for (int32_t x = 0; x < 37; ++x) p.SetPixel(x, y, colors[random() % 3]);
        int32_t sx = int32_t(random() % 37), sy = int32_t(random() % 23);
        uint32_t border = colors[random() % 3];
        std::vector<uint32_t> want = ReferenceFill(p, sx, sy, border, kGreen);
        p.SetBrush(CanvasBrush{kGreen, BrushStyle::Solid});
        p.FloodFill(sx, sy, border);
        ASSERT_EQ(p.Pixels(), want) << "round " << round;
    }
}

TEST(CanvasFloodFill, AWholeLargestPictureFillsWithoutRecursion) {
    // 4096 squared is about 16.8 million pixels in a single region reachable from (2000, 3000);
    // the width check confirms the picture was really created at that size.
    CanvasPicture p(4096, 4096, kWhite);
    ASSERT_EQ(p.Width(), 4096);
    p.SetBrush(CanvasBrush{kRed, BrushStyle::Solid});
    p.FloodFill(2000, 3000, kBlack);
    for (Point q : {Point{0, 0}, Point{4095, 0}, Point{0, 4095}, Point{4095, 4095}})
        EXPECT_EQ(p.Pixel(q.x, q.y), kRed);
    // A clear brush fills nothing.
    p.SetBrush(CanvasBrush{kWhite, BrushStyle::Clear});
    p.FloodFill(0, 0, kBlack);
    EXPECT_EQ(p.Pixel(10, 10), kRed);
}

// --- size

TEST(CanvasSize, ResizeKeepsTheTopLeftAndRefusesSizesBeyondTheCaps) {
    // Growing to 5 by 3 keeps the old pixels at the top-left and paints the new area green.
    CanvasPicture p(3, 2, kBlack);
    p.SetPixel(2, 1, kRed);
    ASSERT_TRUE(p.Resize(5, 3, kGreen));
    const std::map<uint32_t, char> names{{kBlack, '#'}, {kRed, 'r'}, {kGreen, 'g'}};
    EXPECT_EQ(Art(p, names), "###gg\n##rgg\nggggg\n");

    struct Refused {
        int64_t w, h;
    };
    // Each refused size returns false and leaves the picture exactly as it was, including one side
    // just above kMaxCanvasSide and both sides at INT32_MAX.
    for (Refused r : {Refused{100000, 100000}, Refused{kMaxCanvasSide + 1, 1}, Refused{5000, 5000},
                      Refused{INT32_MAX, INT32_MAX}}) {
        EXPECT_FALSE(p.Resize(r.w, r.h, kWhite)) << r.w << "x" << r.h;
        EXPECT_EQ(Art(p, names), "###gg\n##rgg\nggggg\n");
    }
    // Negative counts as nothing; drawing on an empty picture is harmless.
    ASSERT_TRUE(p.Resize(-4, 7, kWhite));
    EXPECT_TRUE(p.IsEmpty());
    p.MoveTo(0, 0);
    p.LineTo(5, 5);
    p.RoundRect(Rect{0, 0, 5, 5}, 8, 4);
    p.FloodFill(0, 0, kBlack);
    // Reading a pixel of an empty picture gives kInvalidColor instead of a colour.
    EXPECT_EQ(p.Pixel(0, 0), kInvalidColor);
}

// --- text

TEST(CanvasText, InkFromThePlatformFontOnABoxOfTheSolidBrush) {
    sim::SimPainter painter;
    CanvasPicture p = Blank(30, 14);
    Font font;
    // Font colours are ARGB, so the Windows-order red is converted before use.
    font.color = ArgbFromWindowsColor(kRed);
    p.SetFont(font);
    p.SetBrush(CanvasBrush{kGrey, BrushStyle::Solid});
    // With a solid brush the text sits on a box of the brush colour the size of the measured text:
    // 12 wide and, going by the comparison image, 10 high.
    p.DrawText(painter, 2, 1, "Hi");

    // The simulated desktop's font, drawn on its own for comparison.
    Image alone(12, 10, 0);
    // The same text drawn into a 12 by 10 image with a clear brush gives the glyph mask, where any
    // nonzero pixel means ink.
    std::unique_ptr<ICanvas> c = painter.Open(alone);
    c->SetFont(font);
    c->SetBrush(Brush{0, BrushStyle::Clear});
    c->DrawText(0, 0, "Hi");
    TextSize size = painter.MeasureText(font, "Hi");
    ASSERT_EQ(size.width, 12);
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 30; ++x) {
            bool inBox = x >= 2 && x < 14 && y >= 1 && y < 11;
            // Outside the box the picture stays white; inside, offset by the draw point (2, 1),
            // inked pixels are red and the rest take the grey brush.
            uint32_t want = !inBox ? kWhite : alone.Pixel(x - 2, y - 1) ? kRed : kGrey;
            ASSERT_EQ(p.Pixel(x, y), want) << x << "," << y;
        }

    // With a hatch brush the text has no box.
    CanvasPicture q = Blank(30, 14);
    q.SetFont(font);
    q.SetBrush(CanvasBrush{kGrey, BrushStyle::Cross});
    q.DrawText(painter, 2, 1, "Hi");
    // The box's top-left corner keeps the white background, while ink still lands just below it.
    EXPECT_EQ(q.Pixel(2, 1), kWhite);
    EXPECT_EQ(q.Pixel(2, 2), kRed);  // the top of the H's left stem
}

TEST(CanvasText, FarOutOrEndlessTextStaysWithinThePicture) {
    sim::SimPainter painter;
    CanvasPicture p = Blank(20, 12);
    // A 10000-byte font name is cut to kMaxFontNameBytes when set.
    p.SetFont(Font{std::string(10000, 'A'), 8, kBold, kOpaqueBlack});
    EXPECT_EQ(p.Font().name.size(), kMaxFontNameBytes);
    // Origins at the int32 extremes put all of the text outside, so the picture stays blank.
    p.DrawText(painter, INT32_MIN, INT32_MIN, "far");
    p.DrawText(painter, INT32_MAX, 0, "far");
    EXPECT_EQ(Art(p, kNames), Art(Blank(20, 12), kNames));
    // A million characters from x = -5 must be clipped to the picture instead of drawn in full.
    p.DrawText(painter, -5, 0, std::string(1000000, 'W'));
    EXPECT_EQ(p.Pixel(0, 0), kWhite);  // the brush box
    EXPECT_NE(Art(p, kNames), Art(Blank(20, 12), kNames));
}

}  // namespace
}  // namespace vz
