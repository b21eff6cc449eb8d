#include "platform/sim/SimPainter.h"

#include <gtest/gtest.h>

#include <string>

namespace vz::sim {
namespace {

constexpr Argb G = 0xFF008000;  // background
constexpr Argb K = kOpaqueBlack;
constexpr Argb W = kOpaqueWhite;
constexpr Argb R = 0xFFFF0000;

// The image as rows of characters: '#' for `ink`, '.' for anything else.
std::string Picture(const Image& img, Argb ink) {
    std::string out;
    for (int32_t y = 0; y < img.Height(); ++y) {
        for (int32_t x = 0; x < img.Width(); ++x) out += img.Pixel(x, y) == ink ? '#' : '.';
        out += '\n';
    }
    return out;
}

struct PainterFixture : ::testing::Test {
    SimPainter painter;
    Image img{8, 6, G};
    std::unique_ptr<ICanvas> c = painter.Open(img);
};

TEST_F(PainterFixture, RectanglesExcludeRightAndBottomAndClip) {
    c->SetBrush({R, BrushStyle::Solid});
    c->FillRect({1, 1, 4, 3});
    EXPECT_EQ(Picture(img, R),
              "........\n"
              ".###....\n"
              ".###....\n"
              "........\n"
              "........\n"
              "........\n");
    img.Fill(G);
    c->SetBrush({W, BrushStyle::Solid});
    c->Rectangle({1, 1, 6, 5});
    EXPECT_EQ(Picture(img, K),
              "........\n"
              ".#####..\n"
              ".#...#..\n"
              ".#...#..\n"
              ".#####..\n"
              "........\n");
    EXPECT_EQ(img.Pixel(2, 2), W);
    // Far outside, reversed or empty rectangles only touch what is inside.
    c->FillRect({-1000000000, -5, 2, 1000000000});
    c->Rectangle({7, 7, 3, 3});
    c->FillRect({5, 5, 5, 9});
    EXPECT_EQ(img.Pixel(1, 5), W);
    EXPECT_EQ(img.Pixel(6, 5), K);  // the reversed rectangle is drawn as (3, 3)-(7, 7)
    EXPECT_EQ(img.Pixel(5, 5), W);
}

TEST_F(PainterFixture, LinesSkipTheirEndPointAndPenModesCombine) {
    c->Line({0, 0}, {5, 5});
    c->Line({7, 0}, {7, 3});
    EXPECT_EQ(Picture(img, K),
              "#......#\n"
              ".#.....#\n"
              "..#....#\n"
              "...#....\n"
              "....#...\n"
              "........\n");
    Image before = img;
    c->SetPen({0xFF00FF00, PenMode::Xor, PenStyle::Solid, 1});
    c->Line({0, 5}, {8, 5});
    EXPECT_EQ(img.Pixel(3, 5), 0xFF00FF00u ^ G ^ 0xFF000000u);
    c->Line({0, 5}, {8, 5});
    EXPECT_EQ(img, before);  // xor twice restores
    c->SetPen({K, PenMode::Not, PenStyle::Solid, 1});
    c->Line({0, 3}, {1, 3});
    EXPECT_EQ(img.Pixel(0, 3), 0xFFFF7FFFu);
    // A line from one end of the number range to the other ends quickly.
    c->SetPen({R, PenMode::Copy, PenStyle::Solid, 1});
    c->Line({-2000000000, 2}, {2000000000, 2});
    EXPECT_EQ(Picture(img, R).substr(18, 8), "########");
}

TEST_F(PainterFixture, DashedAndWidePens) {
    Image wide(30, 5, G);
    auto wc = painter.Open(wide);
    wc->SetPen({K, PenMode::Copy, PenStyle::Dot, 1});
    wc->Line({0, 0}, {30, 0});
    EXPECT_EQ(Picture(wide, K).substr(0, 30), "###...###...###...###...###...");
    wc->SetPen({K, PenMode::Copy, PenStyle::Solid, 3});
    wc->Line({1, 3}, {4, 3});
    for (int row = 2; row <= 4; ++row)
        EXPECT_EQ(Picture(wide, K).substr(31 * row, 6), "#####.") << row;
    wc->SetPen({K, PenMode::Copy, PenStyle::Clear, 1});
    wc->Line({0, 1}, {30, 1});
    EXPECT_EQ(Picture(wide, K).substr(31, 30).find('#'), std::string::npos);
}

TEST_F(PainterFixture, RoundedRectangleCutsItsCorners) {
    Image bubble(12, 10, G);
    auto bc = painter.Open(bubble);
    bc->SetBrush({W, BrushStyle::Solid});
    bc->RoundRect({0, 0, 12, 10}, 8, 8);
    EXPECT_EQ(Picture(bubble, K),
              "..########..\n"
              ".#........#.\n"
              "#..........#\n"
              "#..........#\n"
              "#..........#\n"
              "#..........#\n"
              "#..........#\n"
              "#..........#\n"
              ".#........#.\n"
              "..########..\n");
    EXPECT_EQ(bubble.Pixel(0, 0), G);
    EXPECT_EQ(bubble.Pixel(11, 9), G);
    EXPECT_EQ(bubble.Pixel(6, 0), K);   // top edge
    EXPECT_EQ(bubble.Pixel(0, 5), K);   // left edge
    EXPECT_EQ(bubble.Pixel(11, 5), K);  // right edge
    EXPECT_EQ(bubble.Pixel(6, 9), K);   // bottom edge
    EXPECT_EQ(bubble.Pixel(6, 5), W);   // inside
    // The rim is closed: a fill of the background from outside cannot get in.
    bc->SetBrush({R, BrushStyle::Solid});
    bc->FloodFill(0, 0, G, FloodMode::Surface);
    EXPECT_EQ(bubble.Pixel(0, 0), R);
    EXPECT_EQ(bubble.Pixel(6, 5), W);
}

TEST_F(PainterFixture, FloodFillBySurfaceAndByBorder) {
    // A closed triangle, as the balloon's tail.
    Image tail(12, 10, W);
    auto tc = painter.Open(tail);
    tc->Line({1, 9}, {1, 0});
    tc->Line({1, 9}, {10, 0});
    tc->Line({1, 0}, {10, 0});
    tc->SetBrush({R, BrushStyle::Solid});
    tc->FloodFill(3, 3, tail.Pixel(3, 3), FloodMode::Surface);
    EXPECT_EQ(tail.Pixel(3, 3), R);
    EXPECT_EQ(tail.Pixel(2, 1), R);
    EXPECT_EQ(tail.Pixel(9, 8), W);  // outside the tail
    EXPECT_EQ(tail.Pixel(1, 5), K);  // its border kept
    // Border mode fills across any colour up to the border colour.
    tail.SetPixel(11, 9, R);
    tc->SetBrush({0xFF0000FF, BrushStyle::Solid});
    tc->FloodFill(11, 0, K, FloodMode::Border);
    EXPECT_EQ(tail.Pixel(11, 9), 0xFF0000FFu);
    EXPECT_EQ(tail.Pixel(3, 3), R);  // behind the border
    // Nothing to do: a start outside the picture or on the border colour.
    Image copy = tail;
    tc->FloodFill(-1, 0, K, FloodMode::Border);
    tc->FloodFill(1, 5, K, FloodMode::Border);
    EXPECT_EQ(tail, copy);
}

TEST_F(PainterFixture, PolygonFillsItsInsideAndOutlinesItsEdges) {
    Image tri(9, 9, G);
    auto pc = painter.Open(tri);
    pc->SetBrush({W, BrushStyle::Solid});
    pc->Polygon({{0, 0}, {8, 0}, {0, 8}});
    EXPECT_EQ(tri.Pixel(2, 2), W);
    EXPECT_EQ(tri.Pixel(7, 7), G);
    EXPECT_EQ(tri.Pixel(4, 0), K);
    EXPECT_EQ(tri.Pixel(0, 4), K);
    EXPECT_EQ(tri.Pixel(4, 4), K);  // on the slanted edge
}

TEST_F(PainterFixture, TextUsesTheBuiltInFontItsStylesAndTheBrush) {
    Font f;  // 8 points
    EXPECT_EQ(painter.MeasureText(f, "ab").width, 12);
    EXPECT_EQ(painter.MeasureText(f, "ab").height, 10);
    EXPECT_EQ(painter.MeasureText(f, "").width, 0);
    EXPECT_EQ(painter.MeasureText(f, "").height, 10);
    f.style = kBold;
    EXPECT_EQ(painter.MeasureText(f, "ab").width, 14);
    f.style = 0;
    f.size = 20;
    EXPECT_EQ(painter.MeasureText(f, "ab").width, 24);
    EXPECT_EQ(painter.MeasureText(f, "ab").height, 20);
    f.size = -8;  // a pixel height, as some fonts are given
    EXPECT_EQ(painter.MeasureText(f, "a").width, 6);

    Image text(8, 10, G);
    auto tc = painter.Open(text);
    tc->SetBrush({W, BrushStyle::Solid});
    tc->DrawText(1, 0, "I");
    EXPECT_EQ(Picture(text, K),
              "........\n"
              "..###...\n"
              "...#....\n"
              "...#....\n"
              "...#....\n"
              "...#....\n"
              "...#....\n"
              "..###...\n"
              "........\n"
              "........\n");
    EXPECT_EQ(text.Pixel(0, 0), G);  // left of the text cell
    EXPECT_EQ(text.Pixel(1, 0), W);  // the cell gets the brush
    EXPECT_EQ(text.Pixel(7, 9), G);

    text.Fill(G);
    tc->SetBrush({W, BrushStyle::Clear});
    tc->SetFont({"Tahoma", 8, kBold | kUnderline, R});
    tc->DrawText(0, 0, "I");
    EXPECT_EQ(Picture(text, R),
              "........\n"
              ".####...\n"
              "..##....\n"
              "..##....\n"
              "..##....\n"
              "..##....\n"
              "..##....\n"
              ".####...\n"
              "........\n"
              "#######.\n");
    EXPECT_EQ(text.Pixel(0, 0), G);  // a clear brush leaves the background

    // Bytes outside printable ASCII draw as a box; text far off the picture
    // is harmless.
    text.Fill(G);
    tc->DrawText(0, 0, "\xE9");
    EXPECT_EQ(text.Pixel(1, 1), R);
    tc->DrawText(-2000000000, 0, std::string(1000, 'x'));
    tc->DrawText(2000000000, 0, "x");
}

TEST_F(PainterFixture, DrawImageCopiesOrBlendsByAlpha) {
    Image src(2, 1);
    src.SetPixel(0, 0, 0x80FF0000);  // half red
    src.SetPixel(1, 0, 0x00FFFFFF);  // fully transparent
    c->DrawImage(6, 5, src, true);
    EXPECT_EQ(img.Pixel(6, 5), 0xFF804000u);
    EXPECT_EQ(img.Pixel(7, 5), G);
    c->DrawImage(-1, 0, src, false);  // clipped copy, alpha as it is
    EXPECT_EQ(img.Pixel(0, 0), 0x00FFFFFFu);
}

TEST(Image, ResizeKeepsTheTopLeftAndFillsTheRest) {
    Image img(2, 2, R);
    img.Resize(3, 1, G);
    EXPECT_EQ(img.Width(), 3);
    EXPECT_EQ(img.Pixel(1, 0), R);
    EXPECT_EQ(img.Pixel(2, 0), G);
    EXPECT_EQ(img.Pixel(5, 5), 0u);
    img.SetPixel(-1, 0, K);  // ignored
    EXPECT_TRUE(Image(-3, 4).IsEmpty());
    EXPECT_EQ(ArgbFromWindowsColor(0x00332211), 0xFF112233u);
    EXPECT_EQ(WindowsColorFromArgb(0x80112233), 0x00332211u);
}

}  // namespace
}  // namespace vz::sim
