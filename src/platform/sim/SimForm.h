#pragma once
// Custom forms on the simulated desktop. Each form and control keeps its
// whole state for tests to read and writes every change to the trace:
// form_show {form, mode, x, y, w, h} (outer rectangle), form_hide {form},
// form_set {form, property, value} (caption, color, border, icons, position,
// client_size, stay_on_top, full_screen, background, region, raise) and
// control {form, name, property, value}. Tests (and the input file of `zpf
// run`) act as the user through the User* operations, which change the state
// the way the real desktop would and then call the owner's callbacks.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FormControls.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

class SimDesktop;
class SimFormWindow;
class SimFormFactory;

class SimFormControl : public IFormControl {
public:
    SimFormControl(SimFormWindow& form, ControlKind kind, const std::string& name);
    ~SimFormControl() override;

    ControlKind Kind() const override { return kind_; }
    void SetName(const std::string& name) override;
    void SetBounds(const Rect& r) override;
    Rect Bounds() const override { return bounds_; }
    void SetVisible(bool on) override;
    bool IsVisible() const override { return visible_; }
    void SetEnabled(bool on) override;
    bool IsEnabled() const override { return enabled_; }
    void SetCursor(int16_t cursor) override;
    void SetFont(const FormFont& font) override;
    void SetColor(Argb color) override;
    void SetText(const std::string& text) override;
    std::string Text() const override;
    void SetPasswordMode(bool on) override;
    void SetItems(const std::vector<std::string>& items) override;
    void SetItemIndex(int32_t index) override;
    int32_t ItemIndex() const override { return itemIndex_; }
    void SetChecked(bool on) override;
    bool IsChecked() const override { return checked_; }
    void SetPicture(const Image& picture) override;
    void SetAnimation(const std::vector<PictureFrame>& frames, int32_t loops) override;
    void SetFaces(const Image& idle, const Image& hover, const Image& pressed) override;
    PictureButtonFace Face() const override { return face_; }
    void SetBevel(BevelShape shape, BevelStyle style) override;
    void Open(const std::string& location) override;
    std::string Location() const override { return location_; }

    const std::string& Name() const { return name_; }
    int16_t Cursor() const { return cursor_; }
    const FormFont& Font() const { return font_; }
    Argb Color() const { return color_; }
    bool PasswordMode() const { return password_; }
    const std::vector<std::string>& Items() const { return items_; }
    const Image& Picture() const { return picture_; }
    size_t AnimationFrames() const { return frames_; }
    BevelShape Shape() const { return shape_; }
    BevelStyle Style() const { return style_; }
    // What the control shows: "*" per character in password mode.
    std::string ShownText() const;

    // --- the user. Nothing happens while the control is hidden or disabled
    // (or the form hidden); false then.
    bool UserClick();
    // Replaces the text as typing would (edit, memo, combo box).
    bool UserType(const std::string& text);
    // Chooses an item (combo box, list box, radio group) and clicks.
    bool UserChoose(int32_t index);
    // Picture button: the pointer enters or leaves, the left button goes down
    // or up (up over the button clicks).
    bool UserEnter();
    bool UserLeave();
    bool UserPress();
    bool UserRelease();

private:
    bool Usable() const;
    void ShowFace(PictureButtonFace face);
    void Emit(const std::string& property, const TraceFields& value);

    SimFormWindow* form_;
    ControlKind kind_;
    std::string name_;
    Rect bounds_;
    bool visible_ = false;
    bool enabled_ = true;
    int16_t cursor_ = 0;
    FormFont font_;
    Argb color_ = 0;
    std::string text_;
    bool password_ = false;
    std::vector<std::string> items_;
    int32_t itemIndex_ = -1;
    bool checked_ = false;
    Image picture_;
    size_t frames_ = 0;
    Image faces_[3];
    PictureButtonFace face_ = PictureButtonFace::Idle;
    bool hovering_ = false;
    bool pressed_ = false;
    BevelShape shape_ = BevelShape::Box;
    BevelStyle style_ = BevelStyle::Raised;
    std::string location_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    friend class SimFormWindow;
};

class SimFormWindow : public IFormWindow {
public:
    SimFormWindow(SimFormFactory& factory, SimDesktop& desktop, TraceWriter* trace, WindowId id,
                  const std::string& name);
    ~SimFormWindow() override;

    WindowId Id() const override { return id_; }
    void SetCaption(const std::string& caption) override;
    void SetColor(Argb color) override;
    void SetBorder(FormBorder border) override;
    FormBorder Border() const override { return border_; }
    void SetBorderIcons(uint8_t icons) override;
    FormFrame Frame() const override;
    void Move(int32_t left, int32_t top) override;
    void SetClientSize(int32_t width, int32_t height) override;
    Rect Bounds() const override;
    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;
    void SetStayOnTop(bool on) override;
    bool StaysOnTop() const override { return stayOnTop_; }
    void SetFullScreen(bool on) override;
    bool IsFullScreen() const override { return fullScreen_; }
    void SetBackground(const Image& picture) override;
    void SetRegion(const Region& region) override;
    const Region& GetRegion() const override { return region_; }
    void Show(FormShowMode mode) override;
    void Hide() override;
    bool IsVisible() const override { return visible_; }
    void BringToFront() override;
    std::unique_ptr<IFormControl> CreateControl(ControlKind kind, const std::string& name) override;

    const std::string& Name() const { return name_; }
    const std::string& Caption() const { return caption_; }
    Argb Color() const { return color_; }
    uint8_t BorderIcons() const { return icons_; }
    const Image& Background() const { return background_; }
    bool IsModal() const { return visible_ && modal_; }
    int RaiseCount() const { return raises_; }
    // The controls alive on this form, in creation order.
    const std::vector<SimFormControl*>& Controls() const { return controls_; }
    SimFormControl* FindControl(const std::string& name) const;

    // --- the user, in client coordinates (screen = outer position + frame).
    void UserPress(Point local, MouseButton button);
    void UserMove(Point local, uint8_t held);
    void UserClick(Point local);
    void UserClose();
    void UserContextMenu(Point local);

    void Emit(const std::string& ev, TraceFields fields);
    void Forget(SimFormControl* control);

private:
    MouseEvent MakeEvent(Point local, MouseButton button, uint8_t held) const;
    void EmitSet(const std::string& property, const TraceFields& value);

    SimFormFactory* factory_;
    SimDesktop* desktop_;
    TraceWriter* trace_;
    WindowId id_;
    std::string name_;
    std::string caption_;
    Argb color_ = 0;
    FormBorder border_ = FormBorder::Sizeable;
    uint8_t icons_ = kFormIconSystemMenu | kFormIconMinimize | kFormIconMaximize;
    int32_t left_ = 0;
    int32_t top_ = 0;
    int32_t clientWidth_ = 0;
    int32_t clientHeight_ = 0;
    bool stayOnTop_ = false;
    bool fullScreen_ = false;
    Image background_;
    Region region_ = Region::Full();
    bool visible_ = false;
    bool modal_ = false;
    int raises_ = 0;
    std::vector<SimFormControl*> controls_;
};

class SimFormFactory : public IFormFactory {
public:
    explicit SimFormFactory(SimDesktop& desktop) : desktop_(desktop) {}
    void SetTrace(TraceWriter* trace) { trace_ = trace; }
    std::unique_ptr<IFormWindow> CreateForm(const std::string& name) override;

    // The live form created last under this name; null when none.
    SimFormWindow* Find(const std::string& name) const;
    // Every live form, in creation order.
    const std::vector<SimFormWindow*>& All() const { return forms_; }
    void Forget(SimFormWindow* form);

private:
    SimDesktop& desktop_;
    TraceWriter* trace_ = nullptr;
    std::vector<SimFormWindow*> forms_;
    WindowId nextId_ = 0x10000;
};

// The frame the simulated window manager draws for each border.
FormFrame SimFormFrame(FormBorder border);

}  // namespace vz::sim
