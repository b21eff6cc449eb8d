/*
 * Simulated forms and their controls: each setter stores the new state and reports it to the
 * trace, and the User* operations act as the user, checking visibility and enablement before
 * changing state and calling the owner's callbacks. A control keeps a pointer to its form, and the
 * form keeps a list of raw control pointers. Destroying either side unlinks it from the other: a
 * control calls Forget on its form, and a form clears each control's back pointer. The factory
 * keeps the same kind of list of live forms. Control entries reach the trace through the form, so
 * they stop once the form is gone.
 */
#include "platform/sim/SimForm.h"

#include <algorithm>

#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimWindow.h"

namespace vz::sim {

namespace {

// Trace names for control kinds; a value outside the switch reports "?".
const char* KindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label: return "label";
        case ControlKind::Image: return "image";
        case ControlKind::Edit: return "edit";
        case ControlKind::Button: return "button";
        case ControlKind::ComboBox: return "combo_box";
        case ControlKind::RadioGroup: return "radio_group";
        case ControlKind::ListBox: return "list_box";
        case ControlKind::CheckBox: return "check_box";
        case ControlKind::Memo: return "memo";
        case ControlKind::Bevel: return "bevel";
        case ControlKind::PictureButton: return "picture_button";
        case ControlKind::HtmlView: return "html_view";
        case ControlKind::Movie: return "movie";
    }
    return "?";
}

const char* BorderName(FormBorder border) {
    switch (border) {
        case FormBorder::Sizeable: return "sizeable";
        case FormBorder::Single: return "single";
        case FormBorder::Dialog: return "dialog";
        case FormBorder::None: return "none";
        case FormBorder::Tool: return "tool";
        case FormBorder::SizeableTool: return "sizeable_tool";
    }
    return "?";
}

const char* FaceName(PictureButtonFace face) {
    switch (face) {
        case PictureButtonFace::Idle: return "idle";
        case PictureButtonFace::Hover: return "hover";
        case PictureButtonFace::Pressed: return "pressed";
    }
    return "?";
}

// An image goes to the trace as its size and ImageHash, not its pixels.
TraceFields PictureJson(const Image& img) {
    return {{"w", img.Width()}, {"h", img.Height()}, {"hash", ImageHash(img)}};
}

// A full region is written as the string "full"; any other region is written as an array of [left,
// right, y] spans.
TraceFields RegionJson(const Region& r) {
    if (r.IsFull()) return "full";
    TraceFields spans = TraceFields::array();
    for (const Span& s : r.Spans()) spans.push_back({s.left, s.right, s.y});
    return spans;
}

// Kinds that keep text: SetText on any other kind is ignored, and Text() returns empty for them.
bool HasText(ControlKind k) {
    switch (k) {
        case ControlKind::Label:
        case ControlKind::Edit:
        case ControlKind::Button:
        case ControlKind::ComboBox:
        case ControlKind::RadioGroup:
        case ControlKind::CheckBox:
        case ControlKind::Memo:
            return true;
        default:
            return false;
    }
}

// Kinds with an item list and item index; other kinds ignore SetItems and SetItemIndex and refuse
// UserChoose.
bool HasItems(ControlKind k) {
    return k == ControlKind::ComboBox || k == ControlKind::ListBox || k == ControlKind::RadioGroup;
}

// The kinds UserType may change; all of them are also text kinds.
bool Editable(ControlKind k) {
    return k == ControlKind::Edit || k == ControlKind::Memo || k == ControlKind::ComboBox;
}

// Frame thickness of the simulated window manager, per border.
constexpr FormFrame kSizeableFrame{4, 23, 4, 4};
constexpr FormFrame kFixedFrame{3, 22, 3, 3};
constexpr FormFrame kToolFrame{3, 18, 3, 3};
constexpr FormFrame kSizeableToolFrame{4, 18, 4, 4};

}  // namespace

// Single and Dialog share the fixed frame; None has no frame, so its outer rectangle equals its
// client area.
FormFrame SimFormFrame(FormBorder border) {
    switch (border) {
        case FormBorder::Sizeable: return kSizeableFrame;
        case FormBorder::Single:
        case FormBorder::Dialog: return kFixedFrame;
        case FormBorder::None: return {};
        case FormBorder::Tool: return kToolFrame;
        case FormBorder::SizeableTool: return kSizeableToolFrame;
    }
    return {};
}

// --- controls

SimFormControl::SimFormControl(SimFormWindow& form, ControlKind kind, const std::string& name)
    : form_(&form), kind_(kind), name_(name) {
    // Sent from the constructor, so every control's trace begins with a created entry naming its
    // kind.
    Emit("created", KindName(kind));
}

// Clears the shared alive flag first, so that a UserRelease still inside onClick sees the control
// is gone, then unlinks from the form if the form still exists.
SimFormControl::~SimFormControl() {
    *alive_ = false;
    if (form_) form_->Forget(this);
}

void SimFormControl::Emit(const std::string& property, const TraceFields& value) {
    // Silent once the form is destroyed, because the form's destructor nulls form_.
    if (!form_) return;
    form_->Emit("control", {{"form", form_->Name()}, {"name", name_}, {"property", property}, {"value", value}});
}

void SimFormControl::SetName(const std::string& name) {
    name_ = name;
    Emit("name", name);
}

void SimFormControl::SetBounds(const Rect& r) {
    bounds_ = r;
    Emit("bounds", {r.left, r.top, r.Width(), r.Height()});
}

void SimFormControl::SetVisible(bool on) {
    visible_ = on;
    Emit("visible", on);
}

void SimFormControl::SetEnabled(bool on) {
    enabled_ = on;
    Emit("enabled", on);
}

void SimFormControl::SetCursor(int16_t cursor) {
    cursor_ = cursor;
    Emit("cursor", cursor);
}

void SimFormControl::SetFont(const FormFont& font) {
    font_ = font;
    Emit("font", {{"name", font.name},
                  {"size", font.size},
                  {"height", font.height},
                  {"style", font.style},
                  {"color", font.color}});
}

void SimFormControl::SetColor(Argb color) {
    color_ = color;
    Emit("color", color);
}

void SimFormControl::SetText(const std::string& text) {
    if (!HasText(kind_)) return;
    text_ = text;
    Emit("text", text);
}

std::string SimFormControl::Text() const {
    return HasText(kind_) ? text_ : std::string();
}

std::string SimFormControl::ShownText() const {
    // Password mode shows one '*' per char of text_, so "abc" becomes "***".
    return password_ ? std::string(text_.size(), '*') : text_;
}

void SimFormControl::SetPasswordMode(bool on) {
    // Only an edit accepts password mode; ShownText then applies it.
    if (kind_ != ControlKind::Edit) return;
    password_ = on;
    Emit("password", on);
}

void SimFormControl::SetItems(const std::vector<std::string>& items) {
    if (!HasItems(kind_)) return;
    items_ = items;
    // Replacing the items always clears the selection to -1, even when the old index would still
    // fit.
    itemIndex_ = -1;
    Emit("items", items);
}

void SimFormControl::SetItemIndex(int32_t index) {
    if (!HasItems(kind_)) return;
    // An out-of-range index, for example 5 with three items, becomes -1 (nothing chosen) instead
    // of being rejected.
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) index = -1;
    itemIndex_ = index;
    // A combo box shows the chosen item in its edit part.
    if (kind_ == ControlKind::ComboBox && index >= 0) text_ = items_[static_cast<size_t>(index)];
    // The trace records the clamped index, not the requested one.
    Emit("item_index", index);
}

void SimFormControl::SetChecked(bool on) {
    if (kind_ != ControlKind::CheckBox) return;
    checked_ = on;
    Emit("checked", on);
}

void SimFormControl::SetPicture(const Image& picture) {
    if (kind_ != ControlKind::Image) return;
    picture_ = picture;
    // One frame for a non-empty still picture, zero for an empty one; SetAnimation overwrites this
    // count.
    frames_ = picture.IsEmpty() ? 0 : 1;
    Emit("picture", PictureJson(picture));
}

void SimFormControl::SetAnimation(const std::vector<PictureFrame>& frames, int32_t loops) {
    if (kind_ != ControlKind::Image) return;
    // Only the first frame is kept as the picture; an empty frame list leaves an empty image and a
    // count of 0.
    picture_ = frames.empty() ? Image() : frames.front().image;
    frames_ = frames.size();
    Emit("animation", {{"frames", frames.size()}, {"loops", loops}, {"first", PictureJson(picture_)}});
}

void SimFormControl::SetFaces(const Image& idle, const Image& hover, const Image& pressed) {
    if (kind_ != ControlKind::PictureButton) return;
    // ShowFace looks faces up by the enum's numeric value, so these three slots must line up with
    // PictureButtonFace.
    faces_[0] = idle;
    faces_[1] = hover;
    faces_[2] = pressed;
    // Setting faces resets the face to idle without a face entry in the trace and without calling
    // onFaceChange.
    face_ = PictureButtonFace::Idle;
    picture_ = idle;
    Emit("faces", {PictureJson(idle), PictureJson(hover), PictureJson(pressed)});
}

void SimFormControl::ShowFace(PictureButtonFace face) {
    face_ = face;
    // No kind check here; every caller is a User* operation that already requires a picture
    // button.
    picture_ = faces_[static_cast<size_t>(face)];
    Emit("face", FaceName(face));
    // onFaceChange runs after the state and the trace are updated, so a listener reads the new
    // face.
    if (onFaceChange) onFaceChange();
}

void SimFormControl::SetBevel(BevelShape shape, BevelStyle style) {
    if (kind_ != ControlKind::Bevel) return;
    shape_ = shape;
    style_ = style;
    // Shape and style are traced as their numeric enum values.
    Emit("bevel", {static_cast<int>(shape), static_cast<int>(style)});
}

void SimFormControl::Open(const std::string& location) {
    if (kind_ != ControlKind::HtmlView && kind_ != ControlKind::Movie) return;
    location_ = location;
    Emit("open", location);
}

bool SimFormControl::Usable() const {
    // Every User* operation checks this first: the form must exist and be shown, and the control
    // must be visible and enabled.
    return form_ && form_->IsVisible() && visible_ && enabled_;
}

bool SimFormControl::UserClick() {
    if (!Usable()) return false;
    // A check box flips its mark before onClick, so the callback reads the new state.
    if (kind_ == ControlKind::CheckBox) SetChecked(!checked_);
    if (onClick) onClick();  // may destroy this control: nothing after it
    return true;
}

bool SimFormControl::UserType(const std::string& text) {
    if (!Usable() || !Editable(kind_)) return false;
    // Typing writes text_ directly instead of calling SetText and fires onChange; for a combo box
    // the item index is left as it was.
    text_ = text;
    Emit("text", text);
    if (onChange) onChange();
    return true;
}

bool SimFormControl::UserChoose(int32_t index) {
    if (!Usable() || !HasItems(kind_)) return false;
    // Out-of-range choices are refused with false, unlike SetItemIndex, which turns them into -1.
    if (index < 0 || static_cast<size_t>(index) >= items_.size()) return false;
    SetItemIndex(index);
    // Choosing an item fires onClick, not onChange.
    if (onClick) onClick();
    return true;
}

// The picture button's faces follow the pointer and the button the way a
// hover-aware image button does: pressed only while the pointer is over it.
bool SimFormControl::UserEnter() {
    if (!Usable() || kind_ != ControlKind::PictureButton) return false;
    hovering_ = true;
    // Coming back over the button while it is still held down shows the pressed face again.
    ShowFace(pressed_ ? PictureButtonFace::Pressed : PictureButtonFace::Hover);
    return true;
}

bool SimFormControl::UserLeave() {
    if (!Usable() || kind_ != ControlKind::PictureButton) return false;
    hovering_ = false;
    ShowFace(PictureButtonFace::Idle);
    return true;
}

bool SimFormControl::UserPress() {
    if (!Usable() || kind_ != ControlKind::PictureButton) return false;
    pressed_ = true;
    // A press with the pointer outside sets pressed_ without changing the face but still calls
    // onFaceChange; a later UserEnter then shows Pressed.
    if (hovering_) {
        ShowFace(PictureButtonFace::Pressed);
    } else if (onFaceChange) {
        onFaceChange();
    }
    return true;
}

bool SimFormControl::UserRelease() {
    if (!Usable() || kind_ != ControlKind::PictureButton) return false;
    // The release over the button is its click; the face follows after,
    // unless the click took the button away.
    if (pressed_ && hovering_ && onClick) {
        // This copy of the flag outlives the control, so after onClick it tells whether the
        // destructor ran; reading members after that would touch freed memory.
        std::shared_ptr<bool> alive = alive_;
        onClick();
        if (!*alive) return true;
    }
    // A release away from the button only clears pressed_. For example, press over the button,
    // leave, then release: there is no click, and the face stays idle.
    pressed_ = false;
    if (hovering_) {
        ShowFace(PictureButtonFace::Hover);
    } else if (onFaceChange) {
        onFaceChange();
    }
    return true;
}

// --- forms

SimFormWindow::SimFormWindow(SimFormFactory& factory, SimDesktop& desktop, TraceWriter* trace,
                             WindowId id, const std::string& name)
    : factory_(&factory), desktop_(&desktop), trace_(trace), id_(id), name_(name) {}

SimFormWindow::~SimFormWindow() {
    // Controls outliving their form (the owner's mistake) stop reporting.
    for (SimFormControl* c : controls_) c->form_ = nullptr;
    // Unlinks from the factory so that Find and All return only live forms.
    if (factory_) factory_->Forget(this);
}

void SimFormWindow::Emit(const std::string& ev, TraceFields fields) {
    // With no trace writer, every event is dropped, but state changes still apply.
    if (trace_) trace_->Emit(ev, fields);
}

void SimFormWindow::EmitSet(const std::string& property, const TraceFields& value) {
    Emit("form_set", {{"form", name_}, {"property", property}, {"value", value}});
}

void SimFormWindow::Forget(SimFormControl* control) {
    // Erase-remove drops every occurrence of the pointer.
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

void SimFormWindow::SetCaption(const std::string& caption) {
    caption_ = caption;
    EmitSet("caption", caption);
}

void SimFormWindow::SetColor(Argb color) {
    color_ = color;
    EmitSet("color", color);
}

void SimFormWindow::SetBorder(FormBorder border) {
    border_ = border;
    EmitSet("border", BorderName(border));
}

void SimFormWindow::SetBorderIcons(uint8_t icons) {
    icons_ = icons;
    EmitSet("icons", icons);
}

FormFrame SimFormWindow::Frame() const {
    // Full screen drops the frame, whatever the border.
    return fullScreen_ ? FormFrame{} : SimFormFrame(border_);
}

void SimFormWindow::Move(int32_t left, int32_t top) {
    left_ = left;
    top_ = top;
    EmitSet("position", {left, top});
}

void SimFormWindow::SetClientSize(int32_t width, int32_t height) {
    // Negative sizes clamp to 0, and the trace receives the clamped values.
    clientWidth_ = std::max(0, width);
    clientHeight_ = std::max(0, height);
    EmitSet("client_size", {clientWidth_, clientHeight_});
}

Rect SimFormWindow::Bounds() const {
    // Full screen takes the desktop's whole screen and ignores the stored position and client
    // size.
    if (fullScreen_) return desktop_->Screen();
    FormFrame f = Frame();
    // Outer rectangle is the position plus the frame around the client; with frame left 4, top 23,
    // right 4, bottom 4 and a 200x100 client at (10, 10), it runs to (218, 137).
    return {left_, top_, left_ + f.left + clientWidth_ + f.right, top_ + f.top + clientHeight_ + f.bottom};
}

int32_t SimFormWindow::ClientWidth() const {
    return fullScreen_ ? desktop_->Screen().Width() : clientWidth_;
}

int32_t SimFormWindow::ClientHeight() const {
    return fullScreen_ ? desktop_->Screen().Height() : clientHeight_;
}

void SimFormWindow::SetStayOnTop(bool on) {
    stayOnTop_ = on;
    EmitSet("stay_on_top", on);
}

void SimFormWindow::SetFullScreen(bool on) {
    fullScreen_ = on;
    EmitSet("full_screen", on);
}

void SimFormWindow::SetBackground(const Image& picture) {
    background_ = picture;
    EmitSet("background", PictureJson(picture));
}

void SimFormWindow::SetRegion(const Region& region) {
    region_ = region;
    EmitSet("region", RegionJson(region));
}

void SimFormWindow::Show(FormShowMode mode) {
    visible_ = true;
    // modal_ follows only the latest Show, so a later non-modal Show clears it.
    modal_ = mode == FormShowMode::Modal;
    // A Normal show counts as one raise and Front as two; a modal show adds none.
    if (mode == FormShowMode::Normal) raises_ += 1;
    if (mode == FormShowMode::Front) raises_ += 2;
    Rect b = Bounds();
    Emit("form_show", {{"form", name_},
                       {"mode", static_cast<int>(mode)},
                       {"x", b.left},
                       {"y", b.top},
                       {"w", b.Width()},
                       {"h", b.Height()}});
}

void SimFormWindow::Hide() {
    // Hiding an already hidden form does nothing, so no duplicate form_hide is written.
    if (!visible_) return;
    visible_ = false;
    modal_ = false;
    Emit("form_hide", {{"form", name_}});
}

void SimFormWindow::BringToFront() {
    raises_ += 1;
    EmitSet("raise", true);
}

std::unique_ptr<IFormControl> SimFormWindow::CreateControl(ControlKind kind, const std::string& name) {
    auto c = std::make_unique<SimFormControl>(*this, kind, name);
    // The form keeps only a raw pointer; the caller owns the control, and the control's destructor
    // calls Forget.
    controls_.push_back(c.get());
    return c;
}

SimFormControl* SimFormWindow::FindControl(const std::string& name) const {
    // Searched newest first, so when names repeat the control created last wins.
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->Name() == name) return *it;
    return nullptr;
}

MouseEvent SimFormWindow::MakeEvent(Point local, MouseButton button, uint8_t held) const {
    Rect b = Bounds();
    FormFrame f = Frame();
    MouseEvent e;
    e.button = button;
    e.held = held;
    e.local = local;
    // Screen point is outer corner plus frame plus local point; in full screen Frame is empty, so
    // it is the screen origin plus the local point.
    e.screen = {b.left + f.left + local.x, b.top + f.top + local.y};
    return e;
}

void SimFormWindow::UserPress(Point local, MouseButton button) {
    // Presses outside the window region are dropped; the default full region accepts every point.
    if (!visible_ || !region_.Contains(local)) return;
    // Any button other than left or right, None included, is reported as the middle button held.
    uint8_t held = button == MouseButton::Left ? kLeftHeld : button == MouseButton::Right ? kRightHeld : kMiddleHeld;
    if (onMousePress) onMousePress(MakeEvent(local, button, held));
    // A right press also opens the context menu at the press's screen point, after onMousePress.
    if (button == MouseButton::Right && onContextMenu) onContextMenu(MakeEvent(local, button, held).screen);
}

void SimFormWindow::UserMove(Point local, uint8_t held) {
    // Moves are not checked against the region.
    if (!visible_) return;
    if (onMouseMove) onMouseMove(MakeEvent(local, MouseButton::None, held));
}

void SimFormWindow::UserClick(Point local) {
    if (!visible_ || !region_.Contains(local)) return;
    // A click is a left press through UserPress, so onMousePress fires before onBackgroundClick.
    UserPress(local, MouseButton::Left);
    if (onBackgroundClick) onBackgroundClick();
}

void SimFormWindow::UserClose() {
    if (!visible_) return;
    // With a close handler the form stays shown until the handler hides it; without one it hides
    // itself.
    if (onCloseRequest) {
        onCloseRequest();
    } else {
        Hide();
    }
}

void SimFormWindow::UserContextMenu(Point local) {
    // Unlike UserPress, this ignores the region and does not call onMousePress.
    if (visible_ && onContextMenu) onContextMenu(MakeEvent(local, MouseButton::Right, kRightHeld).screen);
}

// --- factory

std::unique_ptr<IFormWindow> SimFormFactory::CreateForm(const std::string& name) {
    // Ids count up from 0x10000 within each factory; the caller owns the form, and the factory
    // keeps only a raw pointer.
    auto f = std::make_unique<SimFormWindow>(*this, desktop_, trace_, nextId_++, name);
    forms_.push_back(f.get());
    return f;
}

SimFormWindow* SimFormFactory::Find(const std::string& name) const {
    // Newest first, so the last form created under a name is returned.
    for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
        if ((*it)->Name() == name) return *it;
    return nullptr;
}

void SimFormFactory::Forget(SimFormWindow* form) {
    forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
}

}  // namespace vz::sim
