#pragma once
// Canvases: the character's 32 drawing canvases. Each slot holds a picture
// (CanvasPicture), a key colour, the script a click on the shown canvas runs
// and the borderless window that shows it; one slot is current and every
// drawing operation works on it. An operation on an empty slot does nothing.
//
// A shown canvas is a snapshot: the window keeps the picture it was given by
// Show until Show runs again. The window is cut to the snapshot's pixels that
// differ from the key colour (a canvas entirely of the key colour shows
// nothing), answers a left click by running the slot's script when it has one
// (hand cursor), and hands right clicks to the character's menu.
//
// The character's side comes in through the public hooks; the class knows
// nothing of the character window itself.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "image/CanvasPicture.h"
#include "image/kvBitmap.h"
#include "package/ZunaEvent.h"
#include "platform/Painter.h"
#include "platform/Window.h"

namespace vz {

constexpr int32_t kCanvasSlotCount = 32;
// A new slot: 50 x 50, white, key colour white, no script.
constexpr int32_t kNewCanvasSide = 50;
constexpr uint32_t kNewCanvasKeyColor = kWindowsWhite;
constexpr int32_t kNoCanvasScript = -1;
// All slots together hold at most this many pixels (256 MiB); a new size
// that would pass it is refused and the canvas keeps its old size.
constexpr int64_t kMaxCanvasesPixels = int64_t(64) << 20;
// Corners of Draw Rounded Rectangle.
constexpr int32_t kRoundCornerWidth = 8;
constexpr int32_t kRoundCornerHeight = 4;

// Set Font style bits.
constexpr int32_t kFontBitBold = 1;
constexpr int32_t kFontBitItalic = 2;
constexpr int32_t kFontBitUnderline = 4;
constexpr int32_t kFontBitStrikeOut = 8;
// Font sizes beyond this many points (either sign) are taken as this size.
constexpr int32_t kMaxFontPoints = 1000;

class Canvases {
public:
    struct Form;
    struct Slot {
        CanvasPicture picture{kNewCanvasSide, kNewCanvasSide, kWindowsWhite};
        uint32_t keyColor = kNewCanvasKeyColor;
        int32_t scriptId = kNoCanvasScript;
        uint8_t kept = 1;  // carried as the slot record has it
        bool shaped = false;
        std::unique_ptr<Form> form;  // none until first shown
    };

    // Slot 0 is made and current.
    Canvases(IWindowFactory& windows, IPainter& painter);
    ~Canvases();
    Canvases(const Canvases&) = delete;
    Canvases& operator=(const Canvases&) = delete;

    // --- slots
    // 0 <= index < 32 selects that slot (it may be empty); any other index
    // selects slot 0.
    void SelectCanvas(int32_t index);
    int32_t CurrentIndex() const { return current_; }
    Slot* Current() { return slots_[size_t(current_)].get(); }
    const Slot* At(int32_t index) const;
    // The current slot made anew (its window closed), then sized.
    void NewCanvas(int32_t width, int32_t height);

    // --- drawing on the current slot; colours are Windows colours.
    // Ordinals outside their enumeration leave that part as it was.
    void SetPen(uint32_t color, int32_t mode, int32_t style, int32_t width);
    void SetBrush(uint32_t color, int32_t style);
    // styleBits 0 keeps the style; otherwise bold alone, plus italic,
    // underline and strike-out as their bits ask.
    void SetFont(const std::string& name, uint32_t color, int32_t size, int32_t styleBits);
    void DrawText(int32_t x, int32_t y, const std::string& text);
    void FillRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetPixel(int32_t x, int32_t y, uint32_t color);
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawRoundedRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Empty when the slot is empty; kInvalidColor outside the picture.
    std::optional<uint32_t> GetPixel(int32_t x, int32_t y) const;
    // New area gets the key colour; a size beyond the caps is refused.
    void ResizeCanvas(int32_t width, int32_t height);
    void SetCanvasScript(int32_t scriptId);
    // Blends an animation frame (alpha and background honoured) with its
    // top-left at (x, y).
    void DrawFrame(int32_t x, int32_t y, TKVBitmap& frame);
    // Every animation named `name` (case ignored), in order, whose frame
    // `index` exists and is an image frame, blended in turn.
    void DrawAnimationFrame(int32_t x, int32_t y, std::vector<TZunaEvent>& animations,
                            const std::string& name, int32_t index);
    std::optional<int32_t> TextWidth(const std::string& text) const;
    std::optional<int32_t> TextHeight(const std::string& text) const;
    void SetKeyColour(uint32_t color);
    void FloodFill(int32_t x, int32_t y, uint32_t border);
    void ClearCanvas();

    // --- windows
    // Shows a snapshot of the current slot with its top-left at (x, y).
    void ShowCanvas(int32_t x, int32_t y);
    void HideCanvas();
    bool IsShown(int32_t index) const;
    IWindow* WindowOf(int32_t index);
    // Cuts every shown canvas's window again (after the stacking style
    // changed, which may drop window shapes).
    void ReshapeWindows();
    // New and existing canvas windows stay on top (or not) with the character.
    void SetStayOnTop(bool on);

    // Live system colours for colour values with the top bit set; the
    // classic ones when not set.
    SystemColorLookup Colors;
    // Runs a package script by id (a click on a canvas with a script).
    std::function<void(int32_t scriptId)> OnRunScript;
    // Shows the character's menu at a screen point (a right click).
    std::function<void(Point screen)> OnPopupMenu;
    // Reports shown and hidden canvases (the simulated desktop traces these).
    std::function<void(int32_t slot, const Rect& bounds, const Image& picture)> OnShow;
    std::function<void(int32_t slot)> OnHide;
    // A canvas window was made, and one goes for good: the character keeps
    // its own windows apart from other programs' (placement, the active
    // window).
    std::function<void(WindowId id)> OnWindowMade;
    std::function<void(WindowId id)> OnWindowGone;

private:
    class ClickHandler;
    uint32_t Rgb(uint32_t color) const;
    CanvasPicture* Picture();
    const CanvasPicture* Picture() const;
    int64_t PixelsOutside(int32_t index) const;
    bool SizeFits(int32_t index, int64_t width, int64_t height) const;
    void CloseForm(int32_t index, Slot& slot);
    void DropRetired();
    Region RegionOf(const Form& form) const;

    IWindowFactory& windows_;
    IPainter& painter_;
    std::array<std::unique_ptr<Slot>, kCanvasSlotCount> slots_;
    int32_t current_ = 0;
    bool stayOnTop_ = false;
    // Windows closed while one of them was reporting an event are kept
    // (hidden) until no event is being reported, so no window is destroyed
    // under its own feet.
    int32_t reporting_ = 0;
    std::vector<std::unique_ptr<Form>> retired_;
};

}  // namespace vz
