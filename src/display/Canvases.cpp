/*
 * Keeps the character's drawing canvases: an array of slot pointers, one of them current, where
 * each non-empty slot owns a picture that every drawing call edits and, once shown, a Form holding
 * its window, click handler, snapshot and region. Drawing goes through Picture() on the current
 * slot, so a call on an empty slot does nothing. ShowCanvas copies the picture into a shared
 * image, cuts the window to the pixels not of the key colour and hands the slot's script id to the
 * ClickHandler. While a handler reports an event, reporting_ is above zero and CloseForm parks
 * forms in retired_ rather than destroying them; DropRetired frees them later.
 */
#include "display/Canvases.h"

#include <algorithm>
#include <utility>

#include "data/TextRules.h"
#include "package/ZunaFrame.h"

namespace vz {

namespace {

constexpr int32_t kPenModeCount = 16;
constexpr int32_t kPenStyleCount = 7;
constexpr int32_t kBrushStyleCount = 8;

// True for the ordinals 0 to count - 1; the counts below bound the pen mode, pen style and brush
// style enumerations.
bool InEnum(int32_t value, int32_t count) {
    return value >= 0 && value < count;
}

}  // namespace

// The window showing one slot, with the snapshot it shows and the region cut
// from it.
struct Canvases::Form {
    // Runs before the members go, so the window id can still be read and reported through onGone.
    ~Form() {
        if (onGone && window) onGone(window->Id());
    }
    std::function<void(WindowId)> onGone;
    // The window goes before its handler.
    std::unique_ptr<ClickHandler> handler;
    std::unique_ptr<IWindow> window;
    // Holds the image handed to the window, so it stays alive for as long as this form shows it.
    std::shared_ptr<const Image> shown;
    // The part of the snapshot not of the key colour; clicks outside it are ignored and
    // ReshapeWindows applies it again.
    Region region = Region::Empty();
    // Copied from the slot by ShowCanvas, so a script set later takes effect only at the next
    // show.
    int32_t scriptId = kNoCanvasScript;
};

class Canvases::ClickHandler : public IWindowHandler {
public:
    ClickHandler(Canvases& owner, Form& form) : owner_(owner), form_(form) {}

    // A right press reports at once; a left press only arms the click, which OnMouseRelease
    // completes.
    void OnMousePress(const MouseEvent& e) override {
        if (e.button == MouseButton::Left) pressed_ = true;
        if (e.button == MouseButton::Right && owner_.OnPopupMenu)
            Report([&] { owner_.OnPopupMenu(e.screen); });
    }
    void OnMouseRelease(const MouseEvent& e) override {
        // A release without a left press seen by this handler is not a click.
        if (e.button != MouseButton::Left || !pressed_) return;
        pressed_ = false;
        // A click is a press and a release on the canvas's visible pixels.
        Rect size{0, 0, form_.window->Bounds().Width(), form_.window->Bounds().Height()};
        // Both tests must pass: the point lies inside the window's own area and inside the cut
        // region, so a release over a key-coloured hole does nothing.
        if (!size.Contains(e.local) || !form_.region.Contains(e.local)) return;
        if (form_.scriptId == kNoCanvasScript || !owner_.OnRunScript) return;
        int32_t id = form_.scriptId;
        Report([&] { owner_.OnRunScript(id); });
    }

private:
    template <class F>
    void Report(F&& f) {
        ++owner_.reporting_;
        // Lowers the depth in a destructor, so the count comes back down even if the callback
        // throws.
        struct Leave {
            int32_t& depth;
            ~Leave() { --depth; }
        } leave{owner_.reporting_};
        f();
    }

    Canvases& owner_;
    Form& form_;
    bool pressed_ = false;
};

Canvases::Canvases(IWindowFactory& windows, IPainter& painter)
    : windows_(windows), painter_(painter) {
    // Only slot 0 exists at first; the other 31 stay empty until NewCanvas runs with them current.
    slots_[0] = std::make_unique<Slot>();
}

Canvases::~Canvases() = default;

// --- slots

void Canvases::SelectCanvas(int32_t index) {
    // Any out-of-range index, such as -1 or 32, falls back to slot 0.
    current_ = InEnum(index, kCanvasSlotCount) ? index : 0;
}

const Canvases::Slot* Canvases::At(int32_t index) const {
    // Null both for an index outside 0 to 31 and for an empty slot.
    return InEnum(index, kCanvasSlotCount) ? slots_[size_t(index)].get() : nullptr;
}

CanvasPicture* Canvases::Picture() {
    Slot* slot = Current();
    return slot ? &slot->picture : nullptr;
}

const CanvasPicture* Canvases::Picture() const {
    const Slot* slot = At(current_);
    return slot ? &slot->picture : nullptr;
}

int64_t Canvases::PixelsOutside(int32_t index) const {
    // Sums width times height of every non-empty slot except `index`, in 64 bits so large pictures
    // cannot overflow.
    int64_t total = 0;
    for (int32_t i = 0; i < kCanvasSlotCount; ++i) {
        const Slot* slot = At(i);
        if (i == index || !slot) continue;
        total += int64_t(slot->picture.Width()) * slot->picture.Height();
    }
    return total;
}

bool Canvases::SizeFits(int32_t index, int64_t width, int64_t height) const {
    if (!CanvasPicture::SizeAllowed(width, height)) return false;
    // Negative sides count as zero pixels. Example: other slots hold 60,000,000 pixels and 2048 x
    // 2048 = 4,194,304 is asked; 64,194,304 <= 67,108,864 fits.
    int64_t pixels = std::max<int64_t>(width, 0) * std::max<int64_t>(height, 0);
    return PixelsOutside(index) + pixels <= kMaxCanvasesPixels;
}

void Canvases::NewCanvas(int32_t width, int32_t height) {
    // Frees forms retired earlier if no event is being reported, before this call may retire
    // another.
    DropRetired();
    std::unique_ptr<Slot>& slot = slots_[size_t(current_)];
    // The old window is hidden and closed before the slot is replaced, so OnHide and OnWindowGone
    // are reported for it.
    if (slot) CloseForm(current_, *slot);
    slot = std::make_unique<Slot>();
    // A fresh picture grows with its brush, which is white.
    if (SizeFits(current_, width, height)) slot->picture.Resize(width, height, kWindowsWhite);
}

// --- drawing

uint32_t Canvases::Rgb(uint32_t color) const {
    // The value goes through Color32 with the Colors lookup, so the top-bit system colour rule
    // applies, and comes back as a Windows colour.
    return WindowsColorFromArgb(Color32(color, Colors));
}

void Canvases::SetPen(uint32_t color, int32_t mode, int32_t style, int32_t width) {
    CanvasPicture* picture = Picture();
    if (!picture) return;
    CanvasPen pen = picture->Pen();
    pen.color = Rgb(color);
    if (InEnum(mode, kPenModeCount)) pen.mode = PenMode(mode);
    if (InEnum(style, kPenStyleCount)) pen.style = PenStyle(style);
    // The width is taken as given, unlike the mode and style.
    pen.width = width;
    picture->SetPen(pen);
}

void Canvases::SetBrush(uint32_t color, int32_t style) {
    CanvasPicture* picture = Picture();
    if (!picture) return;
    CanvasBrush brush = picture->Brush();
    brush.color = Rgb(color);
    if (InEnum(style, kBrushStyleCount)) brush.style = BrushStyle(style);
    picture->SetBrush(brush);
}

void Canvases::SetFont(const std::string& name, uint32_t color, int32_t size, int32_t styleBits) {
    CanvasPicture* picture = Picture();
    if (!picture) return;
    Font font = picture->Font();
    // Names longer than kMaxFontNameBytes are cut to that many bytes.
    font.name = name.substr(0, kMaxFontNameBytes);
    // Converted through the same colour path as pens and brushes, then stored in the font's ARGB
    // form.
    font.color = ArgbFromWindowsColor(Rgb(color));
    // Example: 5000 becomes 1000 and -2000 becomes -1000.
    font.size = std::clamp(size, -kMaxFontPoints, kMaxFontPoints);
    if (styleBits & kFontBitBold) font.style = kBold;
    if (styleBits & kFontBitItalic) font.style |= kItalic;
    if (styleBits & kFontBitUnderline) font.style |= kUnderline;
    if (styleBits & kFontBitStrikeOut) font.style |= kStrikeOut;
    picture->SetFont(font);
}

void Canvases::DrawText(int32_t x, int32_t y, const std::string& text) {
    if (CanvasPicture* picture = Picture()) picture->DrawText(painter_, x, y, text);
}

void Canvases::FillRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (CanvasPicture* picture = Picture()) picture->FillRect(Rect{left, top, right, bottom});
}

void Canvases::SetPixel(int32_t x, int32_t y, uint32_t color) {
    if (CanvasPicture* picture = Picture()) picture->SetPixel(x, y, Rgb(color));
}

void Canvases::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    CanvasPicture* picture = Picture();
    if (!picture) return;
    // The line starts at (x1, y1) by moving the picture's pen position first.
    picture->MoveTo(x1, y1);
    picture->LineTo(x2, y2);
}

void Canvases::DrawRoundedRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (CanvasPicture* picture = Picture())
        picture->RoundRect(Rect{left, top, right, bottom}, kRoundCornerWidth, kRoundCornerHeight);
}

std::optional<uint32_t> Canvases::GetPixel(int32_t x, int32_t y) const {
    const CanvasPicture* picture = Picture();
    if (!picture) return std::nullopt;
    return picture->Pixel(x, y);
}

void Canvases::ResizeCanvas(int32_t width, int32_t height) {
    Slot* slot = Current();
    if (!slot || !SizeFits(current_, width, height)) return;
    // The new area takes the key colour, so it is cut away when shown.
    slot->picture.Resize(width, height, slot->keyColor);
}

void Canvases::SetCanvasScript(int32_t scriptId) {
    if (Slot* slot = Current()) slot->scriptId = scriptId;
}

void Canvases::DrawFrame(int32_t x, int32_t y, TKVBitmap& frame) {
    CanvasPicture* picture = Picture();
    if (!picture || picture->IsEmpty()) return;
    // A frame wholly outside leaves the canvas as it is (and keeps the
    // clipping arithmetic below away from int32 overflow).
    if (int64_t(x) >= picture->Width() || int64_t(y) >= picture->Height() ||
        int64_t(x) + frame.Width() <= 0 || int64_t(y) + frame.Height() <= 0)
        return;
    // The picture goes through a 32-bit bitmap so the frame is blended onto it, and the result
    // replaces the picture's pixels.
    TKVBitmap work;
    work.Assign(picture->ToBitmap32());
    work.BlendFrom(x, y, frame);
    TBitmap32 result;
    work.DrawTo(result, false);
    picture->FromBitmap32(result);
}

void Canvases::DrawAnimationFrame(int32_t x, int32_t y, std::vector<TZunaEvent>& animations,
                                  const std::string& name, int32_t index) {
    if (!Picture() || index < 0) return;
    // Names are compared upper-cased, so "Wave" and "WAVE" match.
    std::string wanted = UpperText(name);
    // Every match is drawn, in list order, so later animations blend over earlier ones at the same
    // point.
    for (TZunaEvent& animation : animations) {
        if (UpperText(animation.Name) != wanted) continue;
        if (size_t(index) >= animation.Frames.size()) continue;
        TZunaFrame& frame = animation.Frames[size_t(index)];
        if (frame.Kind != kFrameImage) continue;
        DrawFrame(x, y, frame.Variants[kVariantNormal].Image);
    }
}

std::optional<int32_t> Canvases::TextWidth(const std::string& text) const {
    const CanvasPicture* picture = Picture();
    if (!picture) return std::nullopt;
    return picture->MeasureText(painter_, text).width;
}

std::optional<int32_t> Canvases::TextHeight(const std::string& text) const {
    const CanvasPicture* picture = Picture();
    if (!picture) return std::nullopt;
    return picture->MeasureText(painter_, text).height;
}

void Canvases::SetKeyColour(uint32_t color) {
    if (Slot* slot = Current()) slot->keyColor = Rgb(color);
}

void Canvases::FloodFill(int32_t x, int32_t y, uint32_t border) {
    if (CanvasPicture* picture = Picture()) picture->FloodFill(x, y, Rgb(border));
}

void Canvases::ClearCanvas() {
    // Filling with the key colour makes the whole canvas transparent the next time it is shown.
    if (Slot* slot = Current()) slot->picture.Fill(slot->keyColor);
}

// --- windows

void Canvases::ShowCanvas(int32_t x, int32_t y) {
    DropRetired();
    Slot* slot = Current();
    if (!slot) return;
    // The window, handler and hooks are made on the first show only; later shows reuse them.
    if (!slot->form) {
        auto form = std::make_unique<Form>();
        WindowOptions options;
        options.name = "canvas" + std::to_string(current_);
        options.stayOnTop = stayOnTop_;
        form->window = windows_.CreateWindow(options);
        // The handler keeps a reference to the Form, which stays at the same address because it
        // lives on the heap behind unique_ptr.
        form->handler = std::make_unique<ClickHandler>(*this, *form);
        form->window->SetHandler(form->handler.get());
        form->onGone = [this](WindowId id) {
            if (OnWindowGone) OnWindowGone(id);
        };
        if (OnWindowMade) OnWindowMade(form->window->Id());
        slot->form = std::move(form);
    }
    Form& form = *slot->form;
    // The snapshot is taken here, so drawing after this call changes nothing on screen until the
    // next show.
    auto picture = std::make_shared<const Image>(slot->picture.ToImage());
    form.window->Resize(slot->picture.Width(), slot->picture.Height());
    form.window->Move(x, y);
    form.window->ShowPicture(picture);
    form.shown = picture;
    form.scriptId = slot->scriptId;
    form.window->SetCursorShape(form.scriptId == kNoCanvasScript ? CursorShape::Arrow
                                                                 : CursorShape::HandPoint);
    // The region comes from the picture with the key colour current now; a picture entirely of the
    // key colour gives an empty region.
    form.region = Region::FromSpans(slot->picture.RegionSpans(slot->keyColor));
    form.window->SetRegion(form.region);
    form.window->Show();
    // Marks the slot for ReshapeWindows; HideCanvas and CloseForm clear it.
    slot->shaped = true;
    if (OnShow) OnShow(current_, form.window->Bounds(), *picture);
}

void Canvases::HideCanvas() {
    DropRetired();
    Slot* slot = Current();
    if (!slot || !slot->form) return;
    slot->shaped = false;
    bool wasVisible = slot->form->window->IsVisible();
    slot->form->window->Hide();
    // OnHide is reported only when the window was visible, so a second hide reports nothing.
    if (wasVisible && OnHide) OnHide(current_);
}

bool Canvases::IsShown(int32_t index) const {
    const Slot* slot = At(index);
    return slot && slot->form && slot->form->window->IsVisible();
}

IWindow* Canvases::WindowOf(int32_t index) {
    const Slot* slot = At(index);
    return slot && slot->form ? slot->form->window.get() : nullptr;
}

void Canvases::ReshapeWindows() {
    for (auto& slot : slots_)
        if (slot && slot->form && slot->shaped) slot->form->window->SetRegion(slot->form->region);
}

void Canvases::SetStayOnTop(bool on) {
    // Stored so windows made later by ShowCanvas start with the same setting.
    stayOnTop_ = on;
    for (auto& slot : slots_)
        if (slot && slot->form) slot->form->window->SetStayOnTop(on);
    ReshapeWindows();
}

void Canvases::CloseForm(int32_t index, Slot& slot) {
    if (!slot.form) return;
    slot.shaped = false;
    if (slot.form->window->IsVisible()) {
        slot.form->window->Hide();
        if (OnHide) OnHide(index);
    }
    // While any handler is reporting, the form is kept hidden in retired_ so its window and
    // handler outlive the running callback; otherwise it is destroyed now, which reports
    // OnWindowGone.
    if (reporting_ > 0)
        retired_.push_back(std::move(slot.form));
    else
        slot.form.reset();
}

void Canvases::DropRetired() {
    // Called at the start of NewCanvas, ShowCanvas and HideCanvas; during a report it keeps
    // everything.
    if (reporting_ == 0) retired_.clear();
}

}  // namespace vz
