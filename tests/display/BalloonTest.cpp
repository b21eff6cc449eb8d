#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/uKVHint.h"
#include "platform/sim/SimPlatform.h"
#include "platform/sim/SimWindow.h"
#include "platform/sim/SpeechTrace.h"

namespace vz {
namespace {

constexpr Argb kKey = 0xFF008000;
constexpr Argb kInk = kOpaqueBlack;

// '.' key colour, '#' black (border and text), 'o' anything else (the fill).
std::string Art(const Image& img) {
    std::string out;
    for (int32_t y = 0; y < img.Height(); ++y) {
        for (int32_t x = 0; x < img.Width(); ++x) {
            Argb p = img.Pixel(x, y);
            out += p == kKey ? '.' : p == kInk ? '#' : 'o';
        }
        out += '\n';
    }
    return out;
}

// The built-in font of the simulated painter: 6 x 10 cells, bold 7 wide.
constexpr int32_t kCell = 6;
constexpr int32_t kLine = 10;

TEST(BalloonPicture, TwoLettersMakeOneRowBubbleWithTailAtLeftEnd) {
    sim::SimPainter painter;
    BalloonLayout layout;
    Image img = RenderBalloon(painter, "Hi", {}, &layout);
    // Width: text + 8; height: one line + 8 for the bubble, + 8 for the tail.
    EXPECT_EQ(img.Width(), 2 * kCell + 8);
    EXPECT_EQ(img.Height(), kLine + 16);
    EXPECT_EQ(layout.tailX, 1);  // 20 div 16
    EXPECT_EQ(Art(img),
              "..################..\n"
              ".#oooooooooooooooo#.\n"
              "#oooooooooooooooooo#\n"
              "#oooooooooooooooooo#\n"
              "#oooooooooooooooooo#\n"
              "#ooo#ooo#ooo#oooooo#\n"
              "#ooo#ooo#oooooooooo#\n"
              "#ooo#ooo#oo##oooooo#\n"
              "#ooo#####ooo#oooooo#\n"
              "#ooo#ooo#ooo#oooooo#\n"
              "#ooo#ooo#ooo#oooooo#\n"
              "#ooo#ooo#oo###ooooo#\n"
              "#oooooooooooooooooo#\n"
              "#oooooooooooooooooo#\n"
              "#oooooooooooooooooo#\n"
              "#oooooooooooooooooo#\n"
              ".#oooooooooooooooo#.\n"
              "..oooooooo########..\n"  // the border between the tail's legs is gone
              ".#ooooooo#..........\n"
              ".#oooooo#...........\n"
              ".#ooooo#............\n"
              ".#oooo#.............\n"
              ".#ooo#..............\n"
              ".#oo#...............\n"
              ".#o#................\n"
              ".##.................\n");
    // Fill and text background are the tooltip colour, the text its text colour.
    EXPECT_EQ(img.Pixel(5, 5), Color32(kTooltipBackground));
    EXPECT_EQ(img.Pixel(4, 5), Color32(kTooltipText));
}

TEST(BalloonPicture, ColoursComeFromTheLiveSystemColours) {
    sim::SimPainter painter;
    SystemColorLookup colors = [](int index) -> uint32_t {
        return index == 24 ? 0x00FF0000u : index == 23 ? 0x000000FFu : 0u;
    };
    Image img = RenderBalloon(painter, "Hi", colors);
    EXPECT_EQ(img.Pixel(5, 5), 0xFF0000FFu);  // blue fill (0x00BBGGRR = FF0000)
    EXPECT_EQ(img.Pixel(4, 5), 0xFFFF0000u);  // red text
    EXPECT_EQ(img.Pixel(0, 2), kInk);         // the border stays black
}

TEST(BalloonPicture, RowsAndWidthFollowTheBreaks) {
    struct Case {
        std::string text;
        int32_t width;
        int32_t height;
    };
    const std::vector<Case> cases = {
        // The longer first line decides the width.
        {"abcdef<br>ab", 6 * kCell + 8, 2 * kLine + 16},
        {"ab<br>abcdef", 6 * kCell + 8, 2 * kLine + 16},
        // A trailing break counts an empty row.
        {"ab<br>", 2 * kCell + 8, 2 * kLine + 16},
        // Tags are measured as they stand (in the regular style).
        {"<b>ab", 5 * kCell + 8, kLine + 16},
        // Only lower-case breaks split.
        {"a<BR>b", 6 * kCell + 8, kLine + 16},
        {"<br><br>", 8, 3 * kLine + 16},
    };
    sim::SimPainter painter;
    for (const Case& c : cases) {
        Image img = RenderBalloon(painter, c.text);
        EXPECT_EQ(img.Width(), c.width) << c.text;
        EXPECT_EQ(img.Height(), c.height) << c.text;
    }
}

TEST(BalloonMarkup, TagsApplyOnlyAtTheStartInTheirOrder) {
    struct Case {
        std::string row;
        BalloonLine line;
    };
    const std::vector<Case> cases = {
        {"plain", {"plain", 0}},
        {"<b>bold", {"bold", kBold}},
        {"<b><i>both", {"both", kBold | kItalic}},
        {"<b><u><i>all", {"all", kBold | kUnderline | kItalic}},
        // Out of order: the later tag is text.
        {"<i><b>x", {"<b>x", kItalic}},
        {"<u><b>x", {"<b>x", kUnderline}},
        // Upper case and tags further in are not markup.
        {"<B>x", {"<B>x", 0}},
        {"x<b>y", {"x<b>y", 0}},
        {"<b>", {"", kBold}},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyBalloonMarkup(c.row), c.line) << c.row;

    // After a tag the rest of the row is kept up to 255 characters.
    std::string longRow = "<b>" + std::string(300, 'x');
    EXPECT_EQ(ApplyBalloonMarkup(longRow).text, std::string(255, 'x'));
    EXPECT_EQ(ApplyBalloonMarkup(std::string(300, 'x')).text.size(), 300u);
}

TEST(BalloonMarkup, ApostropheCodesAndRows) {
    EXPECT_EQ(ReplaceApostropheCodes("it#39s &#39; #3#39"), "it's &'; #3'");
    EXPECT_EQ(SplitBalloonRows("a<br>b<br>"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(SplitBalloonRows(""), (std::vector<std::string>{""}));
}

// Whether row `row` of a balloon shows `text` drawn in `style`, as a canvas
// draws it directly on the tooltip background.
::testing::AssertionResult RowDrawnAs(IPainter& painter, const Image& shown, int32_t row,
                                      const std::string& text, uint8_t style) {
    Image expected(shown.Width(), shown.Height(), Color32(kTooltipBackground));
    auto canvas = painter.Open(expected);
    Font font;
    font.style = style;
    font.color = Color32(kTooltipText);
    canvas->SetFont(font);
    canvas->SetBrush({Color32(kTooltipBackground), BrushStyle::Solid});
    int32_t top = 4 + row * kLine;
    canvas->DrawText(4, top, text);
    int32_t right = 4 + painter.MeasureText(font, text).width;
    for (int32_t y = top; y < top + kLine; ++y)
        for (int32_t x = 4; x < right; ++x)
            if (shown.Pixel(x, y) != expected.Pixel(x, y))
                return ::testing::AssertionFailure() << "differs at " << x << "," << y;
    return ::testing::AssertionSuccess();
}

TEST(BalloonPicture, EachRowIsDrawnInItsOwnStyle) {
    sim::SimPainter painter;
    Image img = RenderBalloon(painter, "<b>abc<br>abc<br><i><b>x<br><b><u><i>y");
    EXPECT_TRUE(RowDrawnAs(painter, img, 0, "abc", kBold));
    EXPECT_FALSE(RowDrawnAs(painter, img, 0, "abc", 0));
    EXPECT_TRUE(RowDrawnAs(painter, img, 1, "abc", 0));
    // Italic, showing the three characters of the bold tag.
    EXPECT_TRUE(RowDrawnAs(painter, img, 2, "<b>x", kItalic));
    EXPECT_TRUE(RowDrawnAs(painter, img, 3, "y", kBold | kUnderline | kItalic));
}

TEST(BalloonPicture, RunawayTextIsClippedNotAllocated) {
    sim::SimPainter painter;
    std::string wide(100000, 'w');
    Image img = RenderBalloon(painter, wide);
    EXPECT_EQ(img.Width(), kMaxBalloonSide);
    EXPECT_EQ(img.Height(), kLine + 16);

    std::string tall;
    for (int i = 0; i < 100000; ++i) tall += "x<br>";
    img = RenderBalloon(painter, tall);
    EXPECT_EQ(img.Height(), kMaxBalloonSide);
    // The tail is still drawn at the bottom of the clipped picture.
    EXPECT_NE(img.Pixel(1, img.Height() - 1), kKey);
}

// Measures as the simulated painter does and remembers what it was asked.
class MeasureLog : public IPainter {
public:
    std::unique_ptr<ICanvas> Open(Image& target) override { return inner_.Open(target); }
    TextSize MeasureText(const Font& font, const std::string& text) override {
        ++calls;
        longest = std::max(longest, text.size());
        return inner_.MeasureText(font, text);
    }
    size_t calls = 0;
    size_t longest = 0;

private:
    sim::SimPainter inner_;
};

// A script can say a text of many megabytes; the balloon measures only what
// its largest picture can show, so the character does not freeze.
TEST(BalloonPicture, RunawayTextIsMeasuredOnlyAsFarAsItCanShow) {
    MeasureLog painter;
    Image img = RenderBalloon(painter, std::string(8 << 20, 'w'));
    EXPECT_EQ(img.Width(), kMaxBalloonSide);
    EXPECT_LE(painter.longest, size_t(kMaxBalloonSide));

    MeasureLog rows;
    std::string tall;
    for (int i = 0; i < 200000; ++i) tall += "x<br>";
    img = RenderBalloon(rows, tall);
    EXPECT_EQ(img.Height(), kMaxBalloonSide);
    EXPECT_LT(rows.calls, size_t(2 * kMaxBalloonSide / kLine + 8));
}

TEST(BalloonRegion, CoversBubbleAndTailOnly) {
    sim::SimPainter painter;
    BalloonLayout layout;
    Image img = RenderBalloon(painter, "Hello<br>you", {}, &layout);
    Region region = BalloonRegion(img);
    for (int32_t y = 0; y < img.Height(); ++y)
        for (int32_t x = 0; x < img.Width(); ++x)
            ASSERT_EQ(region.Contains({x, y}), img.Pixel(x, y) != kKey) << x << "," << y;
    // The tail's tip, bottom left.
    EXPECT_TRUE(region.Contains({layout.tailX, img.Height() - 1}));
    EXPECT_FALSE(region.Contains({img.Width() - 1, img.Height() - 1}));
}

struct BalloonWindowFixture : ::testing::Test {
    sim::SimPlatform sim;
    TKVHint balloon{*sim.Get().windows, *sim.Get().painter};
    sim::SimWindow& window = static_cast<sim::SimWindow&>(balloon.Window());

    BalloonWindowFixture() {
        sim.Trace().KeepLines(true);
        sim::TraceBalloon(balloon, sim.Trace());
    }
    std::vector<std::string> Events(const std::string& ev) {
        std::vector<std::string> out;
        for (const std::string& line : sim.Trace().Lines())
            if (line.find("\"ev\":\"" + ev + "\"") != std::string::npos) out.push_back(line);
        return out;
    }
};

TEST_F(BalloonWindowFixture, ShowPutsTheBottomLeftCornerAtThePoint) {
    EXPECT_FALSE(balloon.IsVisible());
    balloon.Show("Hi", 100, 200);
    EXPECT_TRUE(balloon.IsVisible());
    EXPECT_EQ(window.Bounds(), (Rect{100, 200 - (kLine + 16), 100 + 2 * kCell + 8, 200}));
    EXPECT_EQ(window.Shown(), balloon.Picture());
    EXPECT_EQ(window.GetRegion(), BalloonRegion(balloon.Picture()));
    EXPECT_EQ(Events("balloon"),
              (std::vector<std::string>{R"({"t":0,"ev":"balloon","text":"Hi","x":100,"y":200})"}));

    // Partly above the screen: nothing is moved or clipped.
    balloon.Show("it#39s", 5, 3);
    EXPECT_EQ(window.Bounds().top, 3 - (kLine + 16));
    EXPECT_EQ(window.Bounds().Width(), 4 * kCell + 8);
    EXPECT_NE(Events("balloon").back().find("\"text\":\"it's\""), std::string::npos);
}

TEST_F(BalloonWindowFixture, EmptyTextLeavesTheBalloonAsItIs) {
    balloon.Show("Hi", 100, 200);
    Rect before = window.Bounds();
    Image picture = balloon.Picture();
    balloon.Show("", 0, 0);
    EXPECT_TRUE(balloon.IsVisible());
    EXPECT_EQ(window.Bounds(), before);
    EXPECT_EQ(balloon.Picture(), picture);
    EXPECT_EQ(Events("balloon").size(), 1u);

    // Hidden stays hidden too.
    balloon.Hide();
    balloon.Show("", 0, 0);
    EXPECT_FALSE(balloon.IsVisible());
}

TEST_F(BalloonWindowFixture, FollowsMovesOnlyWhileVisibleAndHidesOnce) {
    balloon.Show("Hi", 100, 200);
    balloon.MoveBy(10, -5);
    EXPECT_EQ(window.Bounds().left, 110);
    EXPECT_EQ(window.Bounds().bottom, 195);

    balloon.Hide();
    balloon.Hide();
    EXPECT_FALSE(balloon.IsVisible());
    EXPECT_EQ(Events("balloon_hide").size(), 1u);
    balloon.MoveBy(10, 10);
    EXPECT_EQ(window.Bounds().left, 110);
}

TEST_F(BalloonWindowFixture, RegionCanBeAppliedAgainAfterTheWindowLostIt) {
    balloon.Show("Hi", 10, 50);
    balloon.SetStayOnTop(true);
    EXPECT_TRUE(window.StaysOnTop());
    window.SetRegion(Region::Full());
    balloon.ReapplyRegion();
    EXPECT_EQ(window.GetRegion(), BalloonRegion(balloon.Picture()));
}

}  // namespace
}  // namespace vz
