#pragma once
// TKVHint: the speech balloon. A borderless window showing a rounded bubble
// with a tail below its left end and the text inside; the window's region is
// cut from the picture by the key colour, so only bubble and tail are seen.
//
// Text markup: lines are separated by "<br>"; a line beginning with "<b>",
// then "<u>", then "<i>" (in that order, lower case only) is bold, underlined,
// italic. "#39" becomes an apostrophe before anything else.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/kvBitmap.h"
#include "platform/Painter.h"
#include "platform/Window.h"

namespace vz {

// The colour outside the bubble (0x00BBGGRR): pure green, the region's key.
constexpr uint32_t kBalloonKeyColor = 0x008000;
// System colour codes of the tooltip background and text.
constexpr uint32_t kTooltipBackground = 0x80000018;
constexpr uint32_t kTooltipText = 0x80000017;

// A script may hand the balloon any amount of text; the picture never grows
// beyond this many pixels in either direction (the rest of the text is cut
// off), so a runaway text cannot take all memory.
constexpr int32_t kMaxBalloonSide = 4096;

// One row of balloon text after markup.
struct BalloonLine {
    std::string text;   // as drawn, tags removed
    uint8_t style = 0;  // FontStyle bits
    bool operator==(const BalloonLine&) const = default;
};

// Every "#39" replaced by an apostrophe.
std::string ReplaceApostropheCodes(const std::string& text);
// The rows of a text split at "<br>" (a text ending in "<br>" has an empty
// last row).
std::vector<std::string> SplitBalloonRows(const std::string& text);
// The style tags at the start of one row, applied and removed.
BalloonLine ApplyBalloonMarkup(const std::string& row);

// Sizes of a rendered balloon.
struct BalloonLayout {
    int32_t lineHeight = 0;    // h: the text height of the font
    int32_t textWidth = 0;     // Wt: the widest row in the regular style, tags included
    int32_t bubbleWidth = 0;   // Wb = Wt + 8
    int32_t bubbleHeight = 0;  // Hb = h * rows + 8
    int32_t tailX = 0;         // x0 = Wb div 16, the tail's left leg
};

// Renders text (markup and apostrophe codes already in the text are
// interpreted; "#39" must have been replaced by the caller) into a picture
// Wb wide and Hb + 8 high, the key colour outside the bubble and its tail.
Image RenderBalloon(IPainter& painter, const std::string& text,
                    const SystemColorLookup& colors = {}, BalloonLayout* layout = nullptr);

// The spans of the picture's pixels that are not the key colour.
Region BalloonRegion(const Image& picture);

class TKVHint {
public:
    // Creates the balloon's window, hidden.
    TKVHint(IWindowFactory& windows, IPainter& painter);
    ~TKVHint();
    TKVHint(const TKVHint&) = delete;
    TKVHint& operator=(const TKVHint&) = delete;

    // Renders text and shows the balloon with its bottom edge on screen row y
    // and its left edge on column x. An empty text changes nothing.
    void Show(const std::string& text, int32_t x, int32_t y);
    void Hide();
    void SetStayOnTop(bool on);
    // Moves a visible balloon along with the character (the offset of the
    // character's move); a hidden one stays where it is.
    void MoveBy(int32_t dx, int32_t dy);
    // Cuts the window's region from the current picture again (after the
    // window lost it to a change of its stacking style).
    void ReapplyRegion();

    bool IsVisible() const;
    const Image& Picture() const { return picture_; }
    IWindow& Window() { return *window_; }

    // Live system colours; the classic ones when not set.
    SystemColorLookup Colors;
    // Reports what the balloon does (the simulated desktop traces these).
    std::function<void(const std::string& text, int32_t x, int32_t y)> OnShow;
    std::function<void()> OnHide;

private:
    IPainter& painter_;
    std::unique_ptr<IWindow> window_;
    Image picture_;
};

}  // namespace vz
