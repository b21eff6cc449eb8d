/*
 * Turns balloon text into a picture and shows it in a window shaped to that picture. The text has
 * its "#39" codes replaced, is split into rows at "<br>", and each row's leading style tags become
 * font styles. RenderBalloon measures the rows to size the bubble, then draws the bubble, its tail
 * and the text on a picture filled with the key colour. BalloonRegion turns every non-key pixel
 * into the window's shape. TKVHint::Show runs these steps in that order, and ReapplyRegion cuts
 * the same shape again from the kept picture.
 */
#include "display/uKVHint.h"

#include <algorithm>

namespace vz {

namespace {

// The picture is filled with this colour, and BalloonRegion treats the same colour as outside the
// shape, so the background and the region's key always agree.
constexpr Argb kKeyArgb = ArgbFromWindowsColor(kBalloonKeyColor);
// Text measured for the line height: any text gives the font's height.
constexpr const char* kHeightSample = "Ag";

bool StartsWith(const std::string& s, const char* prefix) {
    // compare stops at the end of s, so a string shorter than the prefix simply does not match;
    // position 0 is always valid, even for an empty string.
    return s.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// What is left of a row after a three-character tag: at most 255 characters.
std::string AfterTag(const std::string& row) {
    // Called only after StartsWith has matched a three-character tag, so the row always has at
    // least 3 characters; "<b>Hi" gives "Hi".
    return row.substr(3, 255);
}

Font BalloonFont(const SystemColorLookup& colors, uint8_t style) {
    Font font;
    font.name = "Tahoma";
    font.size = 8;
    font.style = style;
    font.color = Color32(kTooltipText, colors);
    return font;
}

// The part of a row a balloon can show: every character takes at least a
// pixel, so nothing past kMaxBalloonSide characters reaches the picture. A
// runaway text is measured and drawn only that far.
std::string VisiblePart(const std::string& row) {
    // A 5000-character row is cut to its first 4096 characters; shorter rows are returned whole.
    return row.size() <= size_t(kMaxBalloonSide) ? row : row.substr(0, size_t(kMaxBalloonSide));
}

}  // namespace

// Works in one pass from left to right, so "it#39s" becomes "it's" and "##39" becomes "#'"; a "#3"
// near the end is too short to match and is copied as it is.
std::string ReplaceApostropheCodes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 3, "#39") == 0) {
            out += '\'';
            i += 3;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// "a<br>b<br>" gives {"a", "b", ""} and an empty text gives one empty row, so there is always at
// least one row to lay out.
std::vector<std::string> SplitBalloonRows(const std::string& text) {
    std::vector<std::string> rows;
    size_t start = 0;
    for (;;) {
        size_t at = text.find("<br>", start);
        if (at == std::string::npos) break;
        rows.push_back(text.substr(start, at - start));
        start = at + 4;
    }
    rows.push_back(text.substr(start));
    return rows;
}

// The tags are checked only in the order b, u, i, so "<i><b>x" comes out italic with the text
// "<b>x"; each removed tag also cuts the rest of the row to 255 characters.
BalloonLine ApplyBalloonMarkup(const std::string& row) {
    BalloonLine line{row, 0};
    if (StartsWith(line.text, "<b>")) {
        line.style |= kBold;
        line.text = AfterTag(line.text);
    }
    if (StartsWith(line.text, "<u>")) {
        line.style |= kUnderline;
        line.text = AfterTag(line.text);
    }
    if (StartsWith(line.text, "<i>")) {
        line.style |= kItalic;
        line.text = AfterTag(line.text);
    }
    return line;
}

Image RenderBalloon(IPainter& painter, const std::string& text, const SystemColorLookup& colors,
                    BalloonLayout* layoutOut) {
    const Font regular = BalloonFont(colors, 0);
    const Argb background = Color32(kTooltipBackground, colors);
    const std::vector<std::string> rows = SplitBalloonRows(text);

    BalloonLayout layout;
    layout.lineHeight = painter.MeasureText(regular, kHeightSample).height;
    // Rows below the tallest balloon cannot show either.
    const size_t showable =
        std::min(rows.size(), size_t(kMaxBalloonSide / std::max(layout.lineHeight, 1)) + 1);
    // Only the rows that can fit in the tallest picture are measured: with a line height of 13,
    // that is 4096 / 13 + 1 = 316 rows. The max with 1 guards against dividing by a zero height.
    for (size_t r = 0; r < showable; ++r)
        layout.textWidth =
            std::max(layout.textWidth, painter.MeasureText(regular, VisiblePart(rows[r])).width);
    // Computed in 64 bits, so a huge row count cannot overflow before the clamp below.
    const int64_t textHeight = int64_t(layout.lineHeight) * int64_t(rows.size());
    layout.bubbleWidth = int32_t(std::min<int64_t>(int64_t(layout.textWidth) + 8, kMaxBalloonSide));
    // The bubble is capped 8 pixels short of the limit, so with the 8-pixel tail added the picture
    // is never taller than kMaxBalloonSide.
    layout.bubbleHeight = int32_t(std::min<int64_t>(textHeight + 8, kMaxBalloonSide - 8));
    // For a bubble 168 wide, the tail's left leg stands at x = 10.
    layout.tailX = layout.bubbleWidth / 16;
    if (layoutOut) *layoutOut = layout;

    const int32_t wb = layout.bubbleWidth, hb = layout.bubbleHeight, x0 = layout.tailX;
    // Every pixel starts in the key colour; anything not drawn over stays outside the region.
    Image picture(wb, hb + 8, kKeyArgb);
    std::unique_ptr<ICanvas> canvas = painter.Open(picture);
    canvas->SetFont(regular);

    // The bubble.
    canvas->SetPen(Pen{kOpaqueBlack});
    canvas->SetBrush(Brush{background, BrushStyle::Solid});
    canvas->RoundRect(Rect{0, 0, wb, hb}, 8, 8);

    // The tail: two legs down to its tip, the inside filled, and the bubble's
    // border between the legs taken away so bubble and tail are one shape.
    canvas->Line(Point{x0, hb + 8}, Point{x0, hb - 1});
    canvas->Line(Point{x0, hb + 8}, Point{x0 + 9, hb - 1});
    // The fill starts between the two legs, just below the bubble, and replaces the key colour
    // enclosed there with the brush colour, which makes the tail solid.
    canvas->FloodFill(x0 + 4, hb + 1, picture.Pixel(x0 + 4, hb + 1), FloodMode::Surface);
    canvas->SetPen(Pen{background});
    canvas->Line(Point{x0 + 1, hb - 1}, Point{x0 + 9, hb - 1});

    for (size_t a = 0; a < rows.size(); ++a) {
        BalloonLine line = ApplyBalloonMarkup(VisiblePart(rows[a]));
        Font font = BalloonFont(colors, line.style);
        canvas->SetFont(font);
        // Each row's offset uses its own font's height, in 64 bits, so a long text cannot overflow
        // before the check against the picture's height.
        int64_t y = 4 + int64_t(a) * painter.MeasureText(font, kHeightSample).height;
        if (y >= picture.Height()) break;  // rows past a clipped picture cannot show
        canvas->DrawText(4, int32_t(y), line.text);
    }
    return picture;
}

Region BalloonRegion(const Image& picture) {
    WindowsBitmap bitmap;
    bitmap.width = picture.Width();
    bitmap.height = picture.Height();
    bitmap.bitsPerPixel = 32;
    bitmap.pixels = picture.Pixels();
    std::vector<Span> spans;
    // Each span of non-key pixels becomes one region span on the same row.
    for (const ShapeSpan& s : BitmapToRegion(bitmap, kBalloonKeyColor))
        spans.push_back(Span{s.xStart, s.xEnd, s.y});
    return Region::FromSpans(std::move(spans));
}

TKVHint::TKVHint(IWindowFactory& windows, IPainter& painter) : painter_(painter) {
    WindowOptions options;
    options.name = "balloon";
    window_ = windows.CreateWindow(options);
}

TKVHint::~TKVHint() = default;

void TKVHint::Show(const std::string& text, int32_t x, int32_t y) {
    // An empty text returns before anything is rendered, so the previous picture and window stay
    // as they were.
    if (text.empty()) return;
    const std::string shown = ReplaceApostropheCodes(text);
    picture_ = RenderBalloon(painter_, shown, Colors);

    window_->Resize(picture_.Width(), picture_.Height());
    // The window's top is placed one picture height above y, so its bottom edge sits on y; the
    // subtraction is done in 64 bits.
    window_->Move(x, int32_t(int64_t(y) - picture_.Height()));
    window_->Surface().CopyFrom(picture_, 0, 0);
    window_->Repaint();
    window_->SetRegion(BalloonRegion(picture_));
    window_->Show();
    window_->BringToFront();
    if (OnShow) OnShow(shown, x, y);
}

void TKVHint::Hide() {
    // A hidden balloon reports nothing, so repeated Hide calls fire OnHide only once.
    if (!window_->IsVisible()) return;
    window_->Hide();
    if (OnHide) OnHide();
}

void TKVHint::SetStayOnTop(bool on) {
    window_->SetStayOnTop(on);
}

void TKVHint::MoveBy(int32_t dx, int32_t dy) {
    // A zero offset would not change the position, so no move is made.
    if (!window_->IsVisible() || (dx == 0 && dy == 0)) return;
    Rect r = window_->Bounds();
    window_->Move(r.left + dx, r.top + dy);
}

void TKVHint::ReapplyRegion() {
    // Before the first Show the picture is empty and there is no shape to cut.
    if (!picture_.IsEmpty()) window_->SetRegion(BalloonRegion(picture_));
}

bool TKVHint::IsVisible() const {
    return window_->IsVisible();
}

}  // namespace vz
