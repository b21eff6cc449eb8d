#pragma once
// The windows of a package's custom forms and the controls placed on them.
// The core decides what a form looks like and where it goes; a backend only
// shows it, keeps each control's state and reports what the user does through
// the callbacks its owner installs. Texts are 8-bit package bytes; the backend
// converts them where it hands them to the desktop.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Painter.h"
#include "platform/Window.h"

namespace vz {

// The window's frame: what the user can do with it and how thick it is.
enum class FormBorder : uint8_t {
    Sizeable,      // ordinary frame, resizable
    Single,        // ordinary frame, fixed size
    Dialog,        // dialog frame, fixed size, no minimize or maximize
    None,          // borderless
    Tool,          // thin title bar, fixed size
    SizeableTool,  // thin title bar, resizable
};

// Buttons in the title bar (combinable bits).
enum FormBorderIcon : uint8_t {
    kFormIconSystemMenu = 1,
    kFormIconMinimize = 2,
    kFormIconMaximize = 4,
    kFormIconHelp = 8,
};

// How Show presents the window.
enum class FormShowMode : uint8_t {
    Normal = 0,  // shown and raised
    Modal = 1,   // shown, and input to the program's other windows blocked
                 // until it is hidden; the caller runs the nested loop
    Front = 2,   // shown and raised twice (some window managers need it)
};

// Thickness of the frame around the client area, per side.
struct FormFrame {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const FormFrame&, const FormFrame&) = default;
};

struct FormFont {
    std::string name = "MS Sans Serif";  // 8-bit
    int32_t size = 8;                    // points; used when height is 0
    int32_t height = 0;                  // pixels; negative: character height
    uint8_t style = 0;                   // FontStyle bits (Painter.h)
    Argb color = kOpaqueBlack;
    friend bool operator==(const FormFont&, const FormFont&) = default;
};

enum class ControlKind : uint8_t {
    Label,          // text on the form's background
    Image,          // a picture, optionally animated
    Edit,           // one line of input, optionally shown as "*"
    Button,         // push button
    ComboBox,       // drop-down list with an editable text
    RadioGroup,     // framed caption with one choice among items
    ListBox,        // list with one selected item
    CheckBox,       // caption with a check mark
    Memo,           // several lines of input
    Bevel,          // a raised or lowered box or line
    PictureButton,  // three pictures: idle, pointer over it, pressed
    HtmlView,       // shows an HTML document from a file or an address
    Movie,          // plays a movie file (a placeholder where none can play)
};

// The picture a three-picture button shows.
enum class PictureButtonFace : uint8_t { Idle, Hover, Pressed };

// Bevel shapes and styles as packages store them.
enum class BevelShape : uint8_t { Box, Frame, TopLine, BottomLine, LeftLine, RightLine, Spacer };
enum class BevelStyle : uint8_t { Lowered, Raised };

// One frame of an animated picture and how long it stays (ms).
struct PictureFrame {
    Image image;
    int32_t delayMs = 0;
};

// A control on a form. Operations that do not apply to the control's kind
// change nothing (and queries give the neutral answer: empty text, -1, false).
class IFormControl {
public:
    virtual ~IFormControl() = default;

    virtual ControlKind Kind() const = 0;
    virtual void SetName(const std::string& name) = 0;

    // In client pixels of the form.
    virtual void SetBounds(const Rect& r) = 0;
    virtual Rect Bounds() const = 0;
    virtual void SetVisible(bool on) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetEnabled(bool on) = 0;
    virtual bool IsEnabled() const = 0;
    // A cursor code as packages store it (0 default, -21 hand point...).
    virtual void SetCursor(int16_t cursor) = 0;
    virtual void SetFont(const FormFont& font) = 0;
    // Background colour (radio group; others ignore it).
    virtual void SetColor(Argb color) = 0;

    // Label, button, check box and radio group caption; edit, combo box and
    // memo contents (memo lines separated by CR LF).
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    virtual void SetPasswordMode(bool on) = 0;

    // Combo box, list box, radio group.
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    // -1: none selected.
    virtual void SetItemIndex(int32_t index) = 0;
    virtual int32_t ItemIndex() const = 0;

    // Check box.
    virtual void SetChecked(bool on) = 0;
    virtual bool IsChecked() const = 0;

    // Image: a still picture, or an animation that starts at its first frame
    // and repeats (loops 0: for ever).
    virtual void SetPicture(const Image& picture) = 0;
    virtual void SetAnimation(const std::vector<PictureFrame>& frames, int32_t loops) = 0;
    // Picture button: the three faces; the idle face shows at once.
    virtual void SetFaces(const Image& idle, const Image& hover, const Image& pressed) = 0;
    virtual PictureButtonFace Face() const = 0;

    virtual void SetBevel(BevelShape shape, BevelStyle style) = 0;

    // HTML view: a local file path or an address; movie: a local file path.
    virtual void Open(const std::string& location) = 0;
    virtual std::string Location() const = 0;

    // Events, set by the owner. onClick: a click (button, label, image, list
    // choice, check box toggled by the user); onChange: the user edited the
    // text; onFaceChange: a picture button changed the face it shows.
    std::function<void()> onClick;
    std::function<void()> onChange;
    std::function<void()> onFaceChange;
};

// A custom form's top-level window. Its client area is covered by a
// background picture that receives the mouse; controls lie on top of it.
class IFormWindow {
public:
    virtual ~IFormWindow() = default;

    virtual WindowId Id() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetColor(Argb color) = 0;
    virtual void SetBorder(FormBorder border) = 0;
    virtual FormBorder Border() const = 0;
    virtual void SetBorderIcons(uint8_t icons) = 0;
    // The frame the current border adds around the client area.
    virtual FormFrame Frame() const = 0;

    // The outer window's top-left corner on the screen.
    virtual void Move(int32_t left, int32_t top) = 0;
    virtual void SetClientSize(int32_t width, int32_t height) = 0;
    // The outer rectangle on the screen (frame included).
    virtual Rect Bounds() const = 0;
    virtual int32_t ClientWidth() const = 0;
    virtual int32_t ClientHeight() const = 0;

    virtual void SetStayOnTop(bool on) = 0;
    virtual bool StaysOnTop() const = 0;
    // Maximised over the whole screen without a frame; off restores.
    virtual void SetFullScreen(bool on) = 0;
    virtual bool IsFullScreen() const = 0;

    // The picture shown over the client area (empty: the colour shows).
    virtual void SetBackground(const Image& picture) = 0;
    // The window's shape in client pixels.
    virtual void SetRegion(const Region& region) = 0;
    virtual const Region& GetRegion() const = 0;

    virtual void Show(FormShowMode mode) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual void BringToFront() = 0;

    // A new control on this window, hidden until SetVisible; it must go
    // before the window does.
    virtual std::unique_ptr<IFormControl> CreateControl(ControlKind kind, const std::string& name) = 0;

    // Events, set by the owner. Mouse events concern the background only
    // (client coordinates in `local`). onCloseRequest: the user closed the
    // window; the owner hides it. onContextMenu: the user asked for a popup
    // menu at a screen point.
    std::function<void(const MouseEvent&)> onMousePress;
    std::function<void(const MouseEvent&)> onMouseMove;
    std::function<void()> onBackgroundClick;
    std::function<void()> onCloseRequest;
    std::function<void(Point screen)> onContextMenu;
};

class IFormFactory {
public:
    virtual ~IFormFactory() = default;
    // A hidden, empty form window; name identifies it in traces.
    virtual std::unique_ptr<IFormWindow> CreateForm(const std::string& name) = 0;
};

}  // namespace vz
