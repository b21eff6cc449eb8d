/*
 * Tests Canvases, a set of numbered picture slots that scripts draw on, against the simulated
 * platform. The fixture keeps every trace line and every script id passed to OnRunScript, so tests
 * check both pixels and "canvas_*" events. Commands act on the slot chosen by SelectCanvas. Slot 0
 * exists from the start, while other slots exist only after NewCanvas, and commands on an empty
 * slot do nothing. Showing a canvas gives it a window whose region leaves out key-colour pixels
 * and whose clicks may run the slot's script.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/Canvases.h"
#include "package/Sha1.h"
#include "package/ZunaEvent.h"
#include "platform/sim/CanvasTrace.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimWindow.h"

namespace vz {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;  // Windows colours: 0x00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

struct CanvasesFixture : ::testing::Test {
    sim::SimPlatform sim;
    Canvases canvases{*sim.Get().windows, *sim.Get().painter};
    std::vector<int32_t> scriptsRun;

    CanvasesFixture() {
        sim.Trace().KeepLines(true);
        sim::TraceCanvases(canvases, sim.Trace());
        canvases.OnRunScript = [this](int32_t id) { scriptsRun.push_back(id); };
    }
    // Matches lines whose "ev" value starts with prefix, so "canvas" also collects "canvas_show"
    // and "canvas_hide".
    std::vector<std::string> Events(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& line : sim.Trace().Lines())
            if (line.find("\"ev\":\"" + prefix) != std::string::npos) out.push_back(line);
        return out;
    }
    const CanvasPicture& Picture(int32_t slot = 0) { return canvases.At(slot)->picture; }
    sim::SimWindow& Window(int32_t slot) {
        return static_cast<sim::SimWindow&>(*canvases.WindowOf(slot));
    }
};

// --- slots

TEST_F(CanvasesFixture, SlotZeroExistsOthersAreEmptyUntilNewCanvas) {
    const Canvases::Slot* zero = canvases.At(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->picture.Width(), kNewCanvasSide);
    EXPECT_EQ(zero->picture.Height(), kNewCanvasSide);
    EXPECT_EQ(zero->picture.Pixel(49, 49), kWhite);
    EXPECT_EQ(zero->keyColor, kNewCanvasKeyColor);
    EXPECT_EQ(zero->scriptId, kNoCanvasScript);

    // Selecting 40, -1 or 32 falls back to slot 0 rather than keeping slot 5, which each pass
    // selects first.
    for (int32_t index : {40, -1, 32}) {
        canvases.SelectCanvas(5);
        canvases.SelectCanvas(index);
        EXPECT_EQ(canvases.CurrentIndex(), 0) << index;
    }

    // Drawing on a never-made slot does nothing, and reads give nothing.
    canvases.SelectCanvas(5);
    canvases.DrawLine(0, 0, 10, 10);
    canvases.ShowCanvas(0, 0);
    canvases.FloodFill(1, 1, kBlack);
    EXPECT_EQ(canvases.At(5), nullptr);
    EXPECT_FALSE(canvases.GetPixel(0, 0).has_value());
    EXPECT_FALSE(canvases.TextWidth("x").has_value());
    // None of the calls on the empty slot produce a canvas event.
    EXPECT_TRUE(Events("canvas").empty());

    canvases.NewCanvas(20, 10);
    ASSERT_NE(canvases.At(5), nullptr);
    EXPECT_EQ(Picture(5).Width(), 20);
    EXPECT_EQ(Picture(5).Height(), 10);
    canvases.DrawLine(0, 0, 10, 10);
    EXPECT_EQ(canvases.GetPixel(3, 3), kBlack);
    // Reading at x 20, one past the last column, gives kInvalidColor, unlike an empty slot, which
    // gives no value at all.
    EXPECT_EQ(canvases.GetPixel(20, 0), kInvalidColor);
    // Slot 0 was left alone.
    EXPECT_EQ(Picture(0).Pixel(3, 3), kWhite);
}

// NewCanvas resets the key colour, script and pen mode to their creation values and repaints the
// whole picture white.
TEST_F(CanvasesFixture, NewCanvasStartsOverWithCreationValues) {
    canvases.SetKeyColour(kRed);
    canvases.SetCanvasScript(7);
    canvases.SetPen(kRed, 14, 2, 5);
    canvases.SetPixel(1, 1, kBlack);
    canvases.NewCanvas(8, 9);
    const Canvases::Slot* slot = canvases.At(0);
    EXPECT_EQ(slot->keyColor, kNewCanvasKeyColor);
    EXPECT_EQ(slot->scriptId, kNoCanvasScript);
    EXPECT_EQ(slot->picture.Pen().mode, PenMode::Copy);
    EXPECT_EQ(slot->picture.Pixel(1, 1), kWhite);
    EXPECT_EQ(slot->picture.Width(), 8);
}

// SetPen takes colour, mode ordinal, style ordinal and width. With 16 and -1 out of range, mode
// stays Xor and style stays Dot, while colour and width still change. Brush style 99 likewise
// keeps style 4 (FDiagonal) but takes the new colour.
TEST_F(CanvasesFixture, PenAndBrushOrdinalsOutsideTheirRangeKeepTheOldValue) {
    canvases.SetPen(kRed, 14, 2, 3);  // xor, dot, 3 wide
    canvases.SetPen(kBlue, 16, -1, 1);
    const CanvasPen& pen = Picture().Pen();
    EXPECT_EQ(pen.color, kBlue);
    EXPECT_EQ(pen.mode, PenMode::Xor);
    EXPECT_EQ(pen.style, PenStyle::Dot);
    EXPECT_EQ(pen.width, 1);
    canvases.SetBrush(kGreen, 4);
    canvases.SetBrush(kRed, 99);
    EXPECT_EQ(Picture().Brush().color, kRed);
    EXPECT_EQ(Picture().Brush().style, BrushStyle::FDiagonal);
}

// Bits are 1 bold, 2 italic, 4 underline and 8 strikeout. A value with bold set replaces the
// earlier style; without bold the bits are added to it. So 3 then 1 gives bold only, 10 then 0
// keeps italic and strikeout, and 4 then 15 gives all four.
TEST_F(CanvasesFixture, FontStyleBitsReplaceWithBoldOrAddToTheStyle) {
    struct StyleCase {
        int32_t firstBits;  // on a fresh canvas, whose font has no style
        int32_t bits;
        uint8_t after;
    };
    const StyleCase cases[] = {
        {1, 6, kBold | kItalic | kUnderline},
        {3, 1, kBold},
        {10, 0, kItalic | kStrikeOut},
        {0, 8, kStrikeOut},
        {4, 15, kBold | kItalic | kUnderline | kStrikeOut},
    };
    for (const StyleCase& c : cases) {
        canvases.NewCanvas(4, 4);
        canvases.SetFont("Tahoma", kBlack, 8, c.firstBits);
        canvases.SetFont("Arial", kRed, 12, c.bits);
        EXPECT_EQ(Picture().Font().style, c.after) << c.firstBits << " then " << c.bits;
        EXPECT_EQ(Picture().Font().name, "Arial");
        EXPECT_EQ(Picture().Font().size, 12);
        EXPECT_EQ(Picture().Font().color, ArgbFromWindowsColor(kRed));
    }
    // The oversized name and point size are clipped to kMaxFontNameBytes and kMaxFontPoints.
    // Measuring and drawing then still work with the clipped font.
    canvases.SetFont(std::string(10240, 'F'), kRed, 2000000000, 0);
    EXPECT_EQ(Picture().Font().name, std::string(kMaxFontNameBytes, 'F'));
    EXPECT_EQ(Picture().Font().size, kMaxFontPoints);
    EXPECT_GT(*canvases.TextHeight("x"), 0);
    canvases.DrawText(0, 0, "runaway");
}

TEST_F(CanvasesFixture, SizesBeyondTheCapsKeepTheOldSize) {
    struct SizeCase {
        int32_t w, h;
        int32_t wantW, wantH;
    };
    // The cases run in order on one slot. Sizes of 8000 or more, or mixed extremes, keep the
    // earlier 50 x 50. A negative side becomes 0 while the other side is taken, so -5 x 10 gives 0
    // x 10. Zero sizes are allowed.
    const SizeCase cases[] = {
        {100000, 100000, 50, 50},
        {INT32_MIN, INT32_MAX, 50, 50},
        {8000, 8000, 50, 50},
        {-5, 10, 0, 10},
        {0, 0, 0, 0},
        {300, 2, 300, 2},
    };
    for (const SizeCase& c : cases) {
        canvases.NewCanvas(c.w, c.h);
        EXPECT_EQ(Picture().Width(), c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(Picture().Height(), c.wantH) << c.w << "x" << c.h;
        // ResizeCanvas applies the same limits, so the size stays what NewCanvas produced.
        canvases.ResizeCanvas(c.w, c.h);
        EXPECT_EQ(Picture().Width(), c.wantW) << c.w << "x" << c.h;
        // Whatever the size, every operation is harmless.
        canvases.DrawRoundedRectangle(-3, -3, 70000, 7);
        canvases.FloodFill(0, 0, kBlack);
        canvases.DrawText(-10, -10, "abc");
        canvases.ShowCanvas(5, 5);
        canvases.HideCanvas();
    }

    // All slots together stay within their cap: four of the largest pictures
    // fit, a fifth keeps its size.
    for (int32_t slot = 0; slot < 5; ++slot) {
        canvases.SelectCanvas(slot);
        canvases.NewCanvas(4096, 4096);
    }
    EXPECT_EQ(Picture(3).Width(), 4096);
    EXPECT_EQ(Picture(4).Width(), kNewCanvasSide);
    canvases.SelectCanvas(4);
    canvases.ResizeCanvas(4096, 4096);
    EXPECT_EQ(Picture(4).Width(), kNewCanvasSide);
    // Emptying another slot makes room.
    canvases.SelectCanvas(0);
    // Shrinking slot 0 to 0 x 0 gives back its share, after which slot 4 can grow.
    canvases.ResizeCanvas(0, 0);
    canvases.SelectCanvas(4);
    canvases.ResizeCanvas(4096, 4096);
    EXPECT_EQ(Picture(4).Width(), 4096);
}

// Growing keeps old pixels in place and fills the new area with the key colour, not the brush
// colour. ClearCanvas also paints with the key colour, while FillRectangle uses the brush, which
// is still red.
TEST_F(CanvasesFixture, ResizeAndClearUseTheKeyColourAndKeepTheBrush) {
    canvases.NewCanvas(3, 2);
    canvases.SetKeyColour(kGreen);
    canvases.SetBrush(kRed, 0);
    canvases.SetPixel(2, 1, kBlack);
    canvases.ResizeCanvas(4, 3);
    const uint32_t want[3][4] = {{kWhite, kWhite, kWhite, kGreen},
                                 {kWhite, kWhite, kBlack, kGreen},
                                 {kGreen, kGreen, kGreen, kGreen}};
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(canvases.GetPixel(x, y), want[y][x]);
    EXPECT_EQ(Picture().Brush().color, kRed);

    canvases.ClearCanvas();
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(canvases.GetPixel(x, y), kGreen);
    canvases.FillRectangle(0, 0, 1, 1);
    EXPECT_EQ(canvases.GetPixel(0, 0), kRed);
}

// --- frames

TKVBitmap Frame() {
    // Opaque blue, see-through, half red, and the background colour.
    TBitmap32 pixels(2, 2);
    // TBitmap32 pixels are Argb (0xAARRGGBB): opaque blue, alpha 0, half red, and the green that
    // the frame marks as transparent.
    pixels.SetPixel(0, 0, 0xFF0000FF);
    pixels.SetPixel(1, 0, 0x00123456);
    pixels.SetPixel(0, 1, 0x80FF0000);
    pixels.SetPixel(1, 1, 0xFF00FF00);
    TKVBitmap frame;
    frame.Assign(pixels);
    frame.Transparent = true;
    frame.TransparentColor = 0xFF00FF00;
    return frame;
}

// DrawFrame blends each pixel by its alpha and skips the transparent colour. Half red over white
// gives FF red with green and blue at 255 * 127 / 255 = 0x7F, written as 0x7F7FFF in Windows
// order.
TEST_F(CanvasesFixture, DrawFrameBlendsByAlphaAndLeavesTheBackground) {
    canvases.NewCanvas(4, 3);
    TKVBitmap frame = Frame();
    canvases.DrawFrame(1, 1, frame);
    EXPECT_EQ(canvases.GetPixel(1, 1), kBlue);
    EXPECT_EQ(canvases.GetPixel(2, 1), kWhite);
    EXPECT_EQ(canvases.GetPixel(1, 2), 0x7F7FFFu);  // half red over white
    EXPECT_EQ(canvases.GetPixel(2, 2), kWhite);
    EXPECT_EQ(canvases.GetPixel(0, 0), kWhite);
    // Outside, or far outside: nothing.
    std::vector<uint32_t> before = Picture().Pixels();
    // Offsets at the int32 extremes draw nothing. At x -2 the whole 2 x 2 frame lies left of
    // column 0.
    canvases.DrawFrame(INT32_MAX, INT32_MIN, frame);
    canvases.DrawFrame(-2, 0, frame);
    EXPECT_EQ(Picture().Pixels(), before);
}

// Animations match the name ignoring case, and the frame is drawn for every match. Index 2 is past
// the end and -1 is negative. Frame 0 is empty in "Wave" and a document frame in "WAVE", so
// nothing is drawn. "other" has a frame 0 but a different name.
TEST_F(CanvasesFixture, DrawAnimationFrameFindsEveryAnimationByNameAndSkipsMissingFrames) {
    std::vector<TZunaEvent> animations(3);
    animations[0].Name = "Wave";
    animations[1].Name = "other";
    animations[2].Name = "WAVE";
    for (TZunaEvent& a : animations) a.Frames.resize(2);
    for (TZunaEvent& a : animations) a.Frames[1].Variants[kVariantNormal].Image = Frame();
    animations[1].Frames[0].Variants[kVariantNormal].Image = Frame();
    animations[2].Frames[0].Kind = kFrameDocument;
    animations[2].Frames[0].Variants[kVariantNormal].Image = Frame();

    canvases.NewCanvas(6, 6);
    std::vector<uint32_t> blank = Picture().Pixels();
    for (int32_t index : {2, -1, 0}) canvases.DrawAnimationFrame(0, 0, animations, "wave", index);
    EXPECT_EQ(Picture().Pixels(), blank);  // past the end, negative, empty or a document

    // Both animations named wave blend their frame 1: the half red twice.
    canvases.DrawAnimationFrame(0, 0, animations, "wave", 1);
    EXPECT_EQ(canvases.GetPixel(0, 0), kBlue);
    // Half red blended twice over white: the first pass brings green and blue to 0x7F, and the
    // second halves them again to 0x3F.
    EXPECT_EQ(canvases.GetPixel(0, 1), 0x3F3FFFu);
}

// --- shown canvases

TEST_F(CanvasesFixture, ShowCanvasCutsTheWindowToTheNonKeyPixelsAndTracesIt) {
    canvases.NewCanvas(5, 3);
    canvases.SetPixel(1, 0, kBlack);
    canvases.SetPixel(2, 2, kRed);
    canvases.SetPixel(3, 2, kBlack);
    // The key colour changes only after drawing, so the region keeps just the three non-white
    // pixels: (1,0), (2,2) and (3,2).
    canvases.SetKeyColour(kWhite);
    canvases.ShowCanvas(100, 200);

    sim::SimWindow& window = Window(0);
    EXPECT_TRUE(window.IsVisible());
    EXPECT_EQ(window.Bounds(), (Rect{100, 200, 105, 203}));
    EXPECT_EQ(window.GetRegion(), Region::FromSpans({{1, 2, 0}, {2, 4, 2}}));
    EXPECT_EQ(window.Shown(), Picture().ToImage());
    EXPECT_EQ(window.Cursor(), CursorShape::Arrow);
    EXPECT_EQ(window.Name(), "canvas0");

    // The digest of the picture's red, green, blue bytes.
    std::vector<uint8_t> rgb(5 * 3 * 3, 0xFF);
    auto put = [&rgb](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        size_t i = size_t(y * 5 + x) * 3;
        rgb[i] = r, rgb[i + 1] = g, rgb[i + 2] = b;
    };
    put(1, 0, 0, 0, 0);
    put(2, 2, 0xFF, 0, 0);
    put(3, 2, 0, 0, 0);
    EXPECT_EQ(Events("canvas"),
              (std::vector<std::string>{R"({"t":0,"ev":"canvas_show","slot":0,"x":100,"y":200,)"
                                        R"("w":5,"h":3,"sha1":")" +
                                        Sha1Hex(rgb.data(), rgb.size()) + "\"}"}));

    // Drawing afterwards changes the canvas, not the shown snapshot.
    Image shown = window.Shown();
    canvases.FillRectangle(0, 0, 5, 3);
    EXPECT_EQ(window.Shown(), shown);
    canvases.SetStayOnTop(true);  // the shape survives a change of stacking
    EXPECT_TRUE(window.StaysOnTop());
    EXPECT_EQ(window.GetRegion(), Region::FromSpans({{1, 2, 0}, {2, 4, 2}}));

    // Hiding twice traces a single canvas_hide and clears the slot's shaped flag.
    canvases.HideCanvas();
    canvases.HideCanvas();
    EXPECT_FALSE(window.IsVisible());
    EXPECT_FALSE(canvases.At(0)->shaped);
    EXPECT_EQ(Events("canvas_hide"),
              (std::vector<std::string>{R"({"t":0,"ev":"canvas_hide","slot":0})"}));
}

// A canvas entirely in the key colour gets an empty region, so a hit test inside its bounds finds
// no window.
TEST_F(CanvasesFixture, ACanvasAllOfTheKeyColourShowsNothing) {
    canvases.NewCanvas(4, 4);
    canvases.ShowCanvas(10, 10);
    EXPECT_TRUE(Window(0).GetRegion().IsEmpty());
    EXPECT_EQ(sim.Desktop().HitTest({11, 11}), nullptr);
}

// Without a script, a left click does nothing and the cursor stays the arrow. A script set after
// showing takes effect only at the next ShowCanvas, which also switches to the hand cursor. A
// click on a cut-away pixel misses the window. A right click goes to OnPopupMenu with the desktop
// point.
TEST_F(CanvasesFixture, AClickRunsTheSlotScriptOnlyWhenItHasOne) {
    canvases.NewCanvas(10, 10);
    canvases.SetBrush(kBlack, 0);
    canvases.FillRectangle(0, 0, 5, 10);  // the right half stays key white
    canvases.ShowCanvas(50, 50);
    sim.Desktop().Click({52, 52}, MouseButton::Left);
    EXPECT_TRUE(scriptsRun.empty());
    EXPECT_EQ(Window(0).Cursor(), CursorShape::Arrow);

    canvases.SetCanvasScript(12);
    sim.Desktop().Click({52, 52}, MouseButton::Left);
    EXPECT_TRUE(scriptsRun.empty());  // taken over at the next show
    canvases.ShowCanvas(50, 50);
    EXPECT_EQ(Window(0).Cursor(), CursorShape::HandPoint);
    sim.Desktop().Click({52, 52}, MouseButton::Left);
    sim.Desktop().Click({57, 52}, MouseButton::Left);  // a cut-away pixel
    EXPECT_EQ(scriptsRun, std::vector<int32_t>{12});

    // Back to no script: the shown canvas ignores clicks again.
    canvases.SetCanvasScript(kNoCanvasScript);
    canvases.ShowCanvas(50, 50);
    sim.Desktop().Click({52, 52}, MouseButton::Left);
    EXPECT_EQ(scriptsRun, std::vector<int32_t>{12});

    std::vector<Point> menus;
    canvases.OnPopupMenu = [&menus](Point p) { menus.push_back(p); };
    sim.Desktop().Click({53, 54}, MouseButton::Right);
    EXPECT_EQ(menus, (std::vector<Point>{Point{53, 54}}));
}

// The script replaces slot 3's picture while its own click is being handled. The old window is
// hidden, giving one canvas_hide, and the 2 x 2 picture is shown at 30,30. The old spot then hits
// nothing.
TEST_F(CanvasesFixture, AClickScriptMayReplaceItsOwnCanvas) {
    canvases.SelectCanvas(3);
    canvases.NewCanvas(6, 6);
    canvases.SetPixel(0, 0, kBlack);
    canvases.SetCanvasScript(4);
    canvases.ShowCanvas(0, 0);
    canvases.OnRunScript = [this](int32_t id) {
        scriptsRun.push_back(id);
        canvases.NewCanvas(2, 2);
        canvases.SetPixel(0, 0, kRed);
        canvases.ShowCanvas(30, 30);
    };
    sim.Desktop().Click({0, 0}, MouseButton::Left);
    EXPECT_EQ(scriptsRun, std::vector<int32_t>{4});
    EXPECT_TRUE(canvases.IsShown(3));
    EXPECT_EQ(canvases.WindowOf(3)->Bounds(), (Rect{30, 30, 32, 32}));
    EXPECT_EQ(Events("canvas_hide"),
              (std::vector<std::string>{R"({"t":0,"ev":"canvas_hide","slot":3})"}));
    EXPECT_EQ(sim.Desktop().HitTest({0, 0}), nullptr);
}

}  // namespace
}  // namespace vz
