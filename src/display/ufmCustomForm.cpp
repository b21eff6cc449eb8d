/*
 * Builds a script-driven form window from a stored definition and runs it. Build reads the
 * definition into descriptions, gives each description a Runtime entry, and applies the form's own
 * description (border, size, placement, shape, background). Platform controls are created only on
 * the first ShowForm. Until then, values and properties live in the descriptions, and values a
 * control keeps itself wait in Runtime::pending. Script events go out through OnRunScript. Each
 * method that may run a script holds a copy of alive_ and checks it afterwards, so a script that
 * destroys the form stops the method from touching it again.
 */
#include "display/ufmCustomForm.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "data/IntegerText.h"
#include "data/TextRules.h"
#include "display/uKVHint.h"
#include "image/kvBitmap.h"

namespace vz {

namespace {

// The tail of a hint-style form hangs below its bubble.
constexpr int32_t kHintTail = 8;
// The corner radius of a hint-style bubble.
constexpr int32_t kHintCorner = 10;
// The tail's left leg stands at the client width divided by this: a form 320 wide has its leg at x
// = 20.
constexpr int32_t kHintTailDivisor = 16;
// The length of both tail legs; the straight leg rises this far and the slanted one also reaches
// this far to the right.
constexpr int32_t kHintTailLeg = 9;
// The start point of the tail's flood fill, measured from the left leg and from the bottom edge;
// it lies between the two legs.
constexpr int32_t kHintFillX = 4;
constexpr int32_t kHintFillY = 7;

// Fonts a package can ask for, in points and pixels.
constexpr int32_t kMaxFontPoints = 256;
// FontOf clamps sizes to at most 256 points and heights to within ±512 pixels.
constexpr int32_t kMaxFontPixels = 512;

// A movie file a script names is read into memory; larger ones are refused.
constexpr std::uintmax_t kMaxMovieBytes = 256u << 20;

// The file name used when the document path has no usable name of its own.
const char* const kHtmlFallbackName = "form.htm";
// The extension handed to OnWriteTempFile for movie files.
const char* const kMovieExtension = ".SWF";
// An action address equal to this, in any letter case, turns submitting off.
const char* const kNoSubmitAddress = "SMTP";

// A missing value reads as an empty string.
std::string AsText(const std::optional<std::string>& v) {
    return v.value_or(std::string());
}

// Lines are joined with CRLF and no trailing break: {"a", "b"} gives "a\r\nb".
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\r\n";
        text += lines[i];
    }
    return text;
}

// Returns the index of the first exact match, or -1 when no item matches.
int32_t ItemIndexOf(const std::vector<std::string>& items, const std::string& text) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int32_t>(i);
    return -1;
}

// An index outside the list, including -1, gives an empty string.
std::string ItemAt(const std::vector<std::string>& items, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= items.size()) return {};
    return items[static_cast<size_t>(index)];
}

// The file-name part of a path written on either kind of system.
std::string FileNamePart(const std::string& path) {
    // "a\\b/c.htm" gives "c.htm"; a path ending in a separator gives an empty name.
    size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A reference relative to the document as a path inside the folder; empty
// when it would leave the folder (absolute, a drive, "..").
std::filesystem::path InsideFolder(const std::string& reference) {
    // Backslashes become slashes first. "./img//a.gif" gives img/a.gif, while "img/../x.gif", "/x"
    // and anything containing a colon all give an empty path.
    std::string r = reference;
    std::replace(r.begin(), r.end(), '\\', '/');
    if (r.empty() || r.front() == '/' || r.find(':') != std::string::npos) return {};
    std::filesystem::path rel;
    size_t start = 0;
    while (start <= r.size()) {
        size_t end = r.find('/', start);
        if (end == std::string::npos) end = r.size();
        std::string part = r.substr(start, end - start);
        if (part == "..") return {};
        if (!part.empty() && part != ".") rel /= part;
        start = end + 1;
    }
    return rel;
}

// The file is truncated first; the result is false when it cannot be opened or the write fails.
bool WriteFile(const std::filesystem::path& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// Form has no control of its own and falls back to Label, but CreateControls never makes a control
// for the form description.
ControlKind KindOf(ControlRecordKind t) {
    switch (t) {
        case ControlRecordKind::Label: return ControlKind::Label;
        case ControlRecordKind::Image: return ControlKind::Image;
        case ControlRecordKind::Edit: return ControlKind::Edit;
        case ControlRecordKind::Button: return ControlKind::Button;
        case ControlRecordKind::ComboBox: return ControlKind::ComboBox;
        case ControlRecordKind::RadioGroup: return ControlKind::RadioGroup;
        case ControlRecordKind::ListBox: return ControlKind::ListBox;
        case ControlRecordKind::CheckBox: return ControlKind::CheckBox;
        case ControlRecordKind::Memo: return ControlKind::Memo;
        case ControlRecordKind::HTML: return ControlKind::HtmlView;
        case ControlRecordKind::Flash: return ControlKind::Movie;
        case ControlRecordKind::Bevel: return ControlKind::Bevel;
        case ControlRecordKind::BitBtn: return ControlKind::PictureButton;
        case ControlRecordKind::Form: break;
    }
    return ControlKind::Label;
}

// Any style not listed here, fbsSizeable among them, gives a sizeable border.
FormBorder BorderOf(uint8_t style) {
    switch (style) {
        case fbsDialog: return FormBorder::Dialog;
        case fbsSingle: return FormBorder::Single;
        case fbsNone: return FormBorder::None;
        case fbsToolWindow: return FormBorder::Tool;
        case fbsSizeToolWin: return FormBorder::SizeableTool;
        default: return FormBorder::Sizeable;
    }
}

}  // namespace

// The run-time side of one description: its platform control, its decoded
// pictures, and the text of classes that keep none of their own.
struct TfmCustomForm::Runtime {
    // Points into definition_.Descriptions and is not owned here.
    TMyObject* d = nullptr;
    std::unique_ptr<IFormControl> control;
    // Holds the text that kPropText sets and reads for control classes without a caption or text
    // field of their own.
    std::string text;
    // A value given before the control exists, applied when it is made.
    std::optional<std::string> pending;
};

// Throws when the platform has no form windows, so a constructed form always has a window_.
TfmCustomForm::TfmCustomForm(const Platform& platform, const std::string& windowName) : platform_(platform) {
    if (!platform.forms) throw std::logic_error("no form windows on this platform");
    window_ = platform.forms->CreateForm(windowName);
    window_->onMousePress = [this](const MouseEvent& e) { OnPress(e); };
    window_->onMouseMove = [this](const MouseEvent& e) { OnMove(e); };
    window_->onBackgroundClick = [this] { OnBackgroundClick(); };
    window_->onCloseRequest = [this] { Close(); };
    window_->onContextMenu = [this](Point at) {
        // The popup hook fires only when the form description asks for a popup and a handler is
        // set.
        if (FormDescription() && FormDescription()->Showpopup && OnPopupMenu) OnPopupMenu(at);
    };
}

// Clearing the alive flag first tells any method of this form still on the call stack, such as a
// modal ShowForm, that the form is gone.
TfmCustomForm::~TfmCustomForm() {
    *alive_ = false;
    runtime_.clear();  // controls go before their window
}

// --- building

TMyForm* TfmCustomForm::Build(const Bytes& definition) {
    // Controls are dropped before definition_ is read again, so no control closure outlives the
    // description it refers to.
    runtime_.clear();
    controlsCreated_ = false;
    complete_ = true;
    try {
        // A read error leaves complete_ false, and the build goes on with whatever definition_
        // holds.
        ReadFormDefinition(definition, definition_);
    } catch (const EStreamReadError&) {
        complete_ = false;
    }
    // One Runtime per description, in the same order, which is what RuntimeOf searches.
    for (auto& d : definition_.Descriptions) {
        auto rt = std::make_unique<Runtime>();
        rt->d = d.get();
        runtime_.push_back(std::move(rt));
    }
    // Returns null when the definition has no form description; the window then keeps its
    // defaults.
    if (TMyForm* form = definition_.FormDescription) ApplyFormDescription(*form);
    return definition_.FormDescription;
}

void TfmCustomForm::ApplyFormDescription(TMyForm& form) {
    // The upper-cased name is sent with every script event and is the prefix FindControl accepts
    // in "FORM.CONTROL".
    formName_ = UpperText(form.Name);
    closeScript_ = form.OnCloseScript().ScriptId;
    showScript_ = form.OnShowScript().ScriptId;
    clickScript_ = form.OnClickScript().ScriptId;
    window_->SetCaption(form.Caption);
    window_->SetColor(Color32(form.Color));
    actionAddress_ = form.ActionURL;
    dragEnabled_ = form.Dragable;
    // The window stays on top if either the form or the character asks for it.
    window_->SetStayOnTop(form.AlwaysOnTop || characterOnTop_);
    window_->SetBorderIcons(form.BorderIcons);
    // Border, then client size, then placement: PlaceWindow reads outer bounds that depend on the
    // first two.
    ApplyBorder(form);
    SetFormClientSize();
    PlaceWindow(form);
    // Full screen forces the border off, whatever style was just applied.
    if (form.FullScreen) {
        window_->SetBorder(FormBorder::None);
        window_->SetFullScreen(true);
    } else {
        window_->SetFullScreen(false);
    }

    backgroundImage_ = Image();
    window_->SetRegion(Region::Full());  // a rebuilt form starts unshaped
    // A hint-style form draws its own shape and ignores any stored background; otherwise the
    // stored picture is copied into runtimeBackground_ and decoded.
    if (form.BorderStyle == fbsHint) {
        DrawHintShape();
    } else if (!form.Background.Data.empty()) {
        runtimeBackground_.Data = form.Background.Data;
        runtimeBackground_.Format = form.Background.Format;
        runtimeBackground_.Kept = form.Background.Kept;
        backgroundImage_ = DecodeFormPicture(runtimeBackground_).still;
    }
    window_->SetBackground(backgroundImage_);
}

void TfmCustomForm::ApplyBorder(const TMyForm& form) {
    // A borderless form and the hint style have no frame, whatever the style.
    if (form.Borderless || form.BorderStyle == fbsHint || form.BorderStyle > fbsHint) {
        window_->SetBorder(FormBorder::None);
    } else {
        window_->SetBorder(BorderOf(form.BorderStyle));
    }
}

void TfmCustomForm::SetFormClientSize() {
    const TMyForm* form = FormDescription();
    if (!form) return;
    Rect screen = platform_.desktop ? platform_.desktop->Screen() : Rect{0, 0, kMaxControlExtent, kMaxControlExtent};
    int32_t extra = form->BorderStyle == fbsHint ? kHintTail : 0;
    // No form grows past the desktop, whatever its definition says.
    int32_t w = std::clamp(form->Width, 0, screen.Width());
    // The hint tail is added after the clamp: on a screen 768 high, a hint form 900 high is
    // clamped to 760, plus 8 gives 768.
    int32_t h = std::clamp(form->Height, 0, std::max(0, screen.Height() - extra)) + extra;
    window_->SetClientSize(w, h);
}

void TfmCustomForm::PlaceWindow(const TMyForm& form) {
    Rect screen = platform_.desktop ? platform_.desktop->Screen() : Rect{};
    Rect work = platform_.desktop ? platform_.desktop->WorkArea() : Rect{};
    Rect outer = window_->Bounds();
    const int32_t clientW = window_->ClientWidth();
    const int32_t clientH = window_->ClientHeight();
    // A borderless form is placed by its client size, the others by their outer size.
    const int32_t w = form.Borderless ? clientW : outer.Width();
    const int32_t h = form.Borderless ? clientH : outer.Height();
    // Designed positions far off the desktop are brought within a desktop's
    // width of it, which keeps every later sum in range.
    int32_t left = std::clamp(form.Left, screen.left - screen.Width(), screen.right + screen.Width());
    int32_t top = std::clamp(form.Top, screen.top - screen.Height(), screen.bottom + screen.Height());
    const uint8_t p = form.Position;
    switch (p) {
        case fpoScreenCenter:
        case fpoDesktopCenter:
        case fpoMainFormCenter:
        case fpoOwnerFormCenter:
            // The program's main window never shows, so forms centred on it
            // or on their owner are centred on the screen.
            left = screen.left + (screen.Width() - outer.Width()) / 2;
            top = screen.top + (screen.Height() - outer.Height()) / 2;
            break;
        default:
            break;
    }
    // For the nine edge positions, the position picks the row (above the taskbar, top of the
    // screen, bottom of the screen), and its offset from fpoAboveTaskbarLeft, mod 3, picks left,
    // centre or right. For fpoAboveTaskbarLeft + 1 on a screen 1024 wide with w = 200: top =
    // work.bottom - h and left = (1024 - 200) / 2 = 412.
    if (p >= fpoAboveTaskbarLeft && p <= fpoBottomRightScreen) {
        if (p <= fpoAboveTaskbarRight) {
            top = work.bottom - h;
        } else if (p <= fpoTopRightScreen) {
            top = 0;
        } else {
            top = screen.bottom - h;
        }
        switch ((p - fpoAboveTaskbarLeft) % 3) {
            case 0: left = 0; break;
            case 1: left = (screen.Width() - w) / 2; break;
            default: left = screen.Width() - w; break;
        }
    }
    window_->Move(left, top);
}

// A speech-bubble shape with a tail at the bottom left, as tooltips once had.
void TfmCustomForm::DrawHintShape() {
    // Without a painter the form stays unshaped.
    if (!platform_.painter) return;
    const int32_t w = window_->ClientWidth();
    const int32_t h = window_->ClientHeight();
    // The white fill survives in the rounded top-left corner, so pixel (0, 0) gives the outside
    // colour for RegionOutside.
    Image picture(w, h, kOpaqueWhite);
    {
        auto canvas = platform_.painter->Open(picture);
        Brush brush;
        brush.color = Color32(kTooltipBackground);
        canvas->SetBrush(brush);
        canvas->SetPen(Pen{});
        // The bubble stops kHintTail pixels above the bottom, which leaves room for the tail.
        canvas->RoundRect({0, 0, w, h - kHintTail}, kHintCorner, kHintCorner);
        const int32_t x0 = w / kHintTailDivisor;
        canvas->Line({x0, h}, {x0, h - kHintTailLeg});
        canvas->Line({x0, h}, {x0 + kHintTailLeg, h - kHintTailLeg});
        // Reads the colour between the legs and floods that area, filling the tail's inside with
        // the brush colour.
        Argb inside = canvas->GetPixel(x0 + kHintFillX, h - kHintFillY);
        canvas->FloodFill(x0 + kHintFillX, h - kHintFillY, inside, FloodMode::Surface);
        Pen pen;
        pen.color = brush.color;
        canvas->SetPen(pen);
        // The pen is switched to the fill colour to erase the bubble's border across the tail's
        // mouth.
        canvas->Line({x0 + 1, h - kHintTailLeg}, {x0 + kHintTailLeg, h - kHintTailLeg});
    }
    backgroundImage_ = std::move(picture);
    window_->SetBackground(backgroundImage_);
    window_->SetBorder(FormBorder::None);
    // The window keeps only the pixels that differ from the top-left colour.
    window_->SetRegion(RegionOutside(backgroundImage_, backgroundImage_.Pixel(0, 0)));
}

bool TfmCustomForm::IsShaped() const {
    const TMyForm* form = FormDescription();
    return form && (form->Borderless || form->BorderStyle == fbsHint);
}

void TfmCustomForm::ReapplyRegion() {
    // Cuts the shape again from the kept background; it is called before each show and after each
    // change of stacking.
    if (IsShaped()) window_->SetRegion(RegionOutside(backgroundImage_, backgroundImage_.Pixel(0, 0)));
}

// --- showing and closing

void TfmCustomForm::ShowForm(int32_t mode) {
    // The region is set before showing; controls are created once, on the first show.
    ReapplyRegion();
    if (!controlsCreated_) CreateControls();
    std::shared_ptr<bool> alive = alive_;
    switch (mode) {
        case kShowNormal:
            window_->Show(FormShowMode::Normal);
            break;
        case kShowModal:
            window_->Show(FormShowMode::Modal);
            break;
        case kShowFront:
            window_->Show(FormShowMode::Front);
            break;
        default:
            // An unknown mode shows nothing and fires no show script.
            return;
    }
    FireScript(showScript_, {}, formName_);
    // Only a modal show waits, and not when the show script has already destroyed the form.
    if (mode != kShowModal || !*alive) return;
    // The character lives on while the form waits: a nested run of the
    // program's own loop, until the form is hidden or destroyed.
    if (platform_.loop) platform_.loop->RunUntil([this, alive] { return !*alive || !window_->IsVisible(); });
}

void TfmCustomForm::Close() {
    // Closing a hidden form does nothing, so the close script cannot fire twice.
    if (!window_->IsVisible()) return;
    window_->Hide();
    std::shared_ptr<bool> alive = alive_;
    FireScript(closeScript_, {}, formName_);
    // OnClosed is skipped when the close script destroyed the form.
    if (*alive && OnClosed) OnClosed();
}

bool TfmCustomForm::IsVisible() const {
    return window_->IsVisible();
}

void TfmCustomForm::SetCharacterStayOnTop(bool on) {
    characterOnTop_ = on;
    const TMyForm* form = FormDescription();
    window_->SetStayOnTop(on || (form && form->AlwaysOnTop));
    ReapplyRegion();
}

// --- controls

TfmCustomForm::Runtime* TfmCustomForm::RuntimeOf(const TMyObject* d) const {
    // A linear search that returns null for a description without a Runtime.
    for (const auto& rt : runtime_)
        if (rt->d == d) return rt.get();
    return nullptr;
}

IFormControl* TfmCustomForm::ControlOf(const TMyObject* description) const {
    Runtime* rt = RuntimeOf(description);
    return rt ? rt->control.get() : nullptr;
}

FormFont TfmCustomForm::FontOf(const TMyFont& f) const {
    FormFont font;
    font.name = f.Name;
    // The size is kept between 1 and 256 points and the height between -512 and 512 pixels.
    font.size = std::clamp(f.Size, 1, kMaxFontPoints);
    font.height = std::clamp(f.Height, -kMaxFontPixels, kMaxFontPixels);
    // Stored bits: bold, underline, italic, strike-out.
    if (f.Style & 1) font.style |= kBold;
    if (f.Style & 2) font.style |= kUnderline;
    if (f.Style & 4) font.style |= kItalic;
    if (f.Style & 8) font.style |= kStrikeOut;
    font.color = Color32(static_cast<uint32_t>(f.Color));
    return font;
}

Rect TfmCustomForm::ClampedBounds(const TMyObject& d) const {
    // Position stays within ±kMaxControlExtent and size within 0..kMaxControlExtent, so a negative
    // width or height becomes empty.
    int32_t left = std::clamp(d.Left, -kMaxControlExtent, kMaxControlExtent);
    int32_t top = std::clamp(d.Top, -kMaxControlExtent, kMaxControlExtent);
    int32_t w = std::clamp(d.Width, 0, kMaxControlExtent);
    int32_t h = std::clamp(d.Height, 0, kMaxControlExtent);
    return {left, top, left + w, top + h};
}

void TfmCustomForm::CreateControls() {
    // The form description has no control of its own and is skipped.
    for (auto& rt : runtime_)
        if (rt->d->Type() != ControlRecordKind::Form) CreateControl(*rt);
    controlsCreated_ = true;
}

void TfmCustomForm::ApplyCommon(Runtime& rt) {
    IFormControl& c = *rt.control;
    c.SetBounds(ClampedBounds(*rt.d));
    c.SetCursor(rt.d->Cursor);
    c.SetEnabled(rt.d->Enabled);
    c.SetVisible(rt.d->Visible);
}

void TfmCustomForm::CreateControl(Runtime& rt) {
    // Any earlier control is dropped before the new one is made.
    rt.control.reset();
    TMyObject& d = *rt.d;
    rt.control = window_->CreateControl(KindOf(d.Type()), d.Name);
    IFormControl& c = *rt.control;
    // The handlers capture the description by reference; Build drops every control before it
    // replaces the descriptions.
    auto fire = [this, &d](ScriptSlot slot) {
        return [this, &d, slot] { FireScript(d.Scripts[slot].ScriptId, d.Name, d.Name); };
    };
    switch (d.Type()) {
        case ControlRecordKind::Label: {
            auto& l = static_cast<TMyLabel&>(d);
            c.SetText(l.Caption);
            c.SetFont(FontOf(l.Font));
            c.onClick = fire(kOnClick);
            break;
        }
        case ControlRecordKind::Image: {
            auto& img = static_cast<TMyImage&>(d);
            FormPicture picture = DecodeFormPicture(img.Image);
            if (picture.Animated()) {
                // An animated picture gets its frames and loop count; any other gets its still
                // image.
                c.SetAnimation(picture.frames, picture.loops);
            } else {
                c.SetPicture(picture.still);
            }
            c.onClick = fire(kOnClick);
            break;
        }
        case ControlRecordKind::Edit: {
            auto& e = static_cast<TMyEdit&>(d);
            c.SetText(e.Text);
            c.SetFont(FontOf(e.Font));
            c.SetPasswordMode(e.PasswordField);
            c.onChange = fire(kOnChange);
            break;
        }
        case ControlRecordKind::Button: {
            auto& b = static_cast<TMyButton&>(d);
            c.SetText(b.Caption);
            c.SetFont(FontOf(b.Font));
            // Both button kinds go through ButtonAction, so submit and reset run before the click
            // script.
            c.onClick = [this, &b] { ButtonAction(b, b.Mode); };
            break;
        }
        case ControlRecordKind::ComboBox:
        case ControlRecordKind::ListBox: {
            auto& l = static_cast<ItemsControlRecord&>(d);
            c.SetItems(l.Items);
            c.SetFont(FontOf(l.Font));
            c.onClick = fire(kOnClick);
            break;
        }
        case ControlRecordKind::RadioGroup: {
            auto& r = static_cast<TMyRadioGroup&>(d);
            c.SetItems(r.Items);
            c.SetText(r.Caption);
            c.SetColor(Color32(r.Color));
            c.SetFont(FontOf(r.Font));
            c.onClick = fire(kOnClick);
            break;
        }
        case ControlRecordKind::CheckBox: {
            auto& k = static_cast<TMyCheckBox&>(d);
            c.SetText(k.Caption);
            c.SetFont(FontOf(k.Font));
            c.SetChecked(k.Checked);
            c.onClick = [this, &k, fn = fire(kOnClick)] {
                // Checked is copied from the control before the script runs, so the script reads
                // the new state.
                k.Checked = ControlOf(&k) ? ControlOf(&k)->IsChecked() : k.Checked;
                fn();
            };
            break;
        }
        case ControlRecordKind::Memo: {
            auto& m = static_cast<TMyMemo&>(d);
            c.SetText(JoinLines(m.Lines));
            c.SetFont(FontOf(m.Font));
            c.onChange = fire(kOnChange);
            c.onClick = fire(kOnClick);
            break;
        }
        case ControlRecordKind::Bevel: {
            auto& b = static_cast<TMyBevel&>(d);
            // Shape codes past Spacer are treated as Spacer; style 0 is lowered and any other
            // value raised.
            c.SetBevel(static_cast<BevelShape>(std::min<uint8_t>(b.Shape, uint8_t(BevelShape::Spacer))),
                       b.Style == 0 ? BevelStyle::Lowered : BevelStyle::Raised);
            break;
        }
        case ControlRecordKind::HTML: {
            auto& h = static_cast<TMyHTML&>(d);
            // Kind 1 is an embedded document, written to the temporary folder first; any other
            // kind opens its address as it is.
            if (h.HTML.Kind == 1) {
                if (!h.HTML.Lines.empty()) {
                    std::string doc = WriteHtmlDocument(h.HTML);
                    if (!doc.empty()) c.Open(doc);
                }
            } else if (!h.HTML.Address.empty()) {
                c.Open(h.HTML.Address);
            }
            break;
        }
        case ControlRecordKind::Flash:
            LoadMovie(rt);
            break;
        case ControlRecordKind::BitBtn: {
            auto& b = static_cast<TMyBitBtn&>(d);
            c.SetFaces(DecodeFormPicture(b.IdleBitmap).still, DecodeFormPicture(b.HoverBitmap).still,
                       DecodeFormPicture(b.ClickBitmap).still);
            c.onClick = [this, &b] { ButtonAction(b, b.Mode); };
            c.onFaceChange = [this, &b] { FireScript(b.OnChangeBitmap.ScriptId, b.Name, b.Name); };
            break;
        }
        case ControlRecordKind::Form:
            break;
    }
    // The common bounds and states come after the kind-specific setup, and the waiting value comes
    // last, so SetValue finds the control in place.
    ApplyCommon(rt);
    if (rt.pending) {
        // Moved out and reset first, so the value applies to the new control and does not stay
        // pending.
        std::optional<std::string> v = std::move(rt.pending);
        rt.pending.reset();
        SetValue(d, v);
    }
}

void TfmCustomForm::ButtonAction(TMyObject& d, uint8_t mode) {
    // Submit or reset runs first; the click script follows only if the form is still alive.
    std::shared_ptr<bool> alive = alive_;
    if (mode == TButtonMode::SubmitForm) Submit();
    if (mode == TButtonMode::ResetForm) ResetAll();
    if (*alive) FireScript(d.OnClickScript().ScriptId, d.Name, d.Name);
}

// Embedded documents go to the temporary folder with their pictures beside
// them, where the relative references in the document find them.
std::string TfmCustomForm::WriteHtmlDocument(const TMyHTMLFile& html) {
    namespace fs = std::filesystem;
    // Without a folder provider no document is written and the control opens nothing.
    if (!platform_.folders) return {};
    fs::path folder = fs::path(platform_.folders->TempFolder());
    std::error_code ec;
    fs::create_directories(folder, ec);
    std::string name = FileNamePart(html.DocumentPath);
    if (name.empty() || name == "." || name == "..") name = kHtmlFallbackName;
    fs::path doc = folder / name;
    std::string text = JoinLines(html.Lines);
    // The written document ends with a line break when it has any lines.
    if (!html.Lines.empty()) text += "\r\n";
    if (!WriteFile(doc, text.data(), text.size())) return {};
    if (OnTemporaryPath) OnTemporaryPath(doc.string(), false);
    std::vector<HtmlImageFile> files;
    try {
        files = html.ImageFileList();
    } catch (const EStreamReadError&) {
        files.clear();  // the document shows without its pictures
    }
    for (const HtmlImageFile& f : files) {
        fs::path rel = InsideFolder(f.Reference);
        if (rel.empty()) continue;  // would land outside the temporary folder
        fs::path target = folder / rel;
        fs::path dir = target.parent_path();
        fs::create_directories(dir, ec);
        // A picture is skipped when its folder cannot be made.
        if (ec || !fs::is_directory(dir, ec)) continue;
        // Created subfolders are reported with true and written files with false, so the caller
        // can clear them away later.
        if (dir != folder && OnTemporaryPath) OnTemporaryPath(dir.string(), true);
        if (WriteFile(target, f.Content.data(), f.Content.size()) && OnTemporaryPath)
            OnTemporaryPath(target.string(), false);
    }
    return doc.string();
}

std::string TfmCustomForm::ObtainMovie(TMyFlash& flash) {
    TMyFlashFile& movie = flash.FlashFile;
    // Kind 2 asks OnDownloadMovie to fill MovieData. When the hook sets handled, it takes over and
    // no file is opened here.
    if (movie.Kind == 2) {
        if (!OnDownloadMovie) return {};
        MovieRequest request;
        request.address = movie.Address;
        request.startScript = flash.Scripts[kOnDownloadStart].ScriptId;
        request.dataScript = flash.Scripts[kOnDownloadData].ScriptId;
        request.endScript = flash.Scripts[kOnDownloadEnd].ScriptId;
        request.errorScript = flash.Scripts[kOnDownloadError].ScriptId;
        bool handled = false;
        movie.MovieData.clear();
        OnDownloadMovie(request, handled, movie.MovieData);
        if (handled) return {};
    }
    // The movie bytes are written out through the hook with the movie extension; the hook's
    // returned path is what the control opens.
    if (!OnWriteTempFile) return {};
    return OnWriteTempFile(kMovieExtension, movie.MovieData);
}

void TfmCustomForm::LoadMovie(Runtime& rt) {
    if (!rt.control) return;
    std::shared_ptr<bool> alive = alive_;
    // Whatever goes wrong with a movie leaves the form without it.
    try {
        std::string file = ObtainMovie(static_cast<TMyFlash&>(*rt.d));
        // Obtaining the movie runs hooks, so the form's alive flag and the control are checked
        // again before opening.
        if (*alive && !file.empty() && rt.control) rt.control->Open(file);
    } catch (const std::exception&) {
    }
}

// --- values

std::optional<std::string> TfmCustomForm::GetValue(TMyObject& d) {
    Runtime* rt = RuntimeOf(&d);
    IFormControl* c = rt ? rt->control.get() : nullptr;
    // Before the first show the value lives in the description (or waits
    // for the control), so a value set early is not lost.
    const std::optional<std::string> pending = rt ? rt->pending : std::nullopt;
    switch (d.Type()) {
        case ControlRecordKind::Label:
            return c ? c->Text() : static_cast<TMyLabel&>(d).Caption;
        case ControlRecordKind::Edit:
            // An edit's value is read from the control when there is one and is also stored in
            // d.Value.
            d.Value = c ? c->Text() : static_cast<TMyEdit&>(d).Text;
            return d.Value;
        case ControlRecordKind::Button:
            return static_cast<TMyButton&>(d).SubmitValue;
        case ControlRecordKind::BitBtn:
            return static_cast<TMyBitBtn&>(d).SubmitValue;
        case ControlRecordKind::ComboBox:
            // Without a control, a combo box reports the waiting value or an empty string.
            return c ? c->Text() : pending.value_or(std::string());
        case ControlRecordKind::Memo:
            return c ? c->Text() : pending.value_or(JoinLines(static_cast<TMyMemo&>(d).Lines));
        case ControlRecordKind::RadioGroup: {
            auto& items = static_cast<TMyRadioGroup&>(d).Items;
            // Without a control, the waiting value counts only if it equals an item exactly;
            // otherwise the result is an empty string.
            return c ? ItemAt(items, c->ItemIndex()) : ItemAt(items, ItemIndexOf(items, pending.value_or("")));
        }
        case ControlRecordKind::ListBox: {
            auto& items = static_cast<TMyListBox&>(d).Items;
            return c ? ItemAt(items, c->ItemIndex()) : ItemAt(items, ItemIndexOf(items, pending.value_or("")));
        }
        case ControlRecordKind::CheckBox: {
            auto& k = static_cast<TMyCheckBox&>(d);
            bool checked = c ? c->IsChecked() : k.Checked;
            // A checked box reports its CheckedValue; an unchecked one reports an empty string.
            if (checked) return k.CheckedValue;
            return std::string();
        }
        default:
            return d.Value;
    }
}

void TfmCustomForm::SetValue(TMyObject& d, const std::optional<std::string>& value) {
    Runtime* rt = RuntimeOf(&d);
    IFormControl* c = rt ? rt->control.get() : nullptr;
    // A missing value is set as an empty string.
    const std::string v = AsText(value);
    switch (d.Type()) {
        case ControlRecordKind::Label:
            static_cast<TMyLabel&>(d).Caption = v;
            if (c) c->SetText(v);
            break;
        case ControlRecordKind::Edit:
            static_cast<TMyEdit&>(d).Text = v;
            if (c) c->SetText(v);
            break;
        case ControlRecordKind::Button:
            static_cast<TMyButton&>(d).SubmitValue = v;
            break;
        case ControlRecordKind::BitBtn:
            static_cast<TMyBitBtn&>(d).SubmitValue = v;
            break;
        case ControlRecordKind::ComboBox:
        case ControlRecordKind::Memo:
            if (c) {
                c->SetText(v);
            } else if (rt) {
                // These controls keep their value only in the control, so until it exists the
                // value waits in pending.
                rt->pending = v;
            }
            break;
        case ControlRecordKind::RadioGroup:
        case ControlRecordKind::ListBox: {
            const auto& items = d.Type() == ControlRecordKind::ListBox ? static_cast<TMyListBox&>(d).Items
                                                               : static_cast<TMyRadioGroup&>(d).Items;
            if (c) {
                // A value that matches no item sets the index to -1.
                c->SetItemIndex(ItemIndexOf(items, v));
            } else if (rt) {
                rt->pending = v;
            }
            break;
        }
        case ControlRecordKind::CheckBox: {
            auto& k = static_cast<TMyCheckBox&>(d);
            // The box is checked only when the value equals CheckedValue exactly.
            k.Checked = v == k.CheckedValue;
            if (c) c->SetChecked(k.Checked);
            break;
        }
        default:
            break;
    }
    // d.Value is read back through GetValue, so it holds what the control or description now
    // shows.
    d.Value = GetValue(d);
}

void TfmCustomForm::Reset(TMyObject& d) {
    // A push button's submit value is part of its definition, not input the
    // user made: resetting the form keeps it.
    if (d.Type() == ControlRecordKind::Button || d.Type() == ControlRecordKind::BitBtn) return;
    // Every other control goes back to its InitialValue, through the same path as a script setting
    // it.
    SetValue(d, d.InitialValue);
}

void TfmCustomForm::SetEnabled(TMyObject& d, bool on) {
    d.SetEnabled(on);
    if (IFormControl* c = ControlOf(&d)) c->SetEnabled(on);
}

// --- submitting

void TfmCustomForm::Submit() {
    // "smtp" in any letter case turns submitting off.
    if (UpperText(actionAddress_) == kNoSubmitAddress) return;
    std::string query;
    // Only flagged descriptions take part, joined as name=value pairs: a = "1" and b = "x" give
    // "a=1&b=x".
    for (const auto& d : definition_.Descriptions) {
        if (!d->IncludeOnSubmit) continue;
        if (!query.empty()) query += "&";
        query += d->Name;
        query += "=";
        query += AsText(GetValue(*d));
    }
    // One target, handed over as it is: never through a command line.
    if (platform_.shell) platform_.shell->Open(actionAddress_ + "?" + query, "");
}

void TfmCustomForm::ResetAll() {
    for (const auto& d : definition_.Descriptions) Reset(*d);
}

void TfmCustomForm::FireScript(int32_t id, const std::string& control, const std::string& text) {
    // An id of -1 means no script is attached.
    if (id == -1 || !OnRunScript) return;
    OnRunScript(id, FormEventSender{formName_, control}, text, formName_);
}

// --- mouse on the background

void TfmCustomForm::OnPress(const MouseEvent& e) {
    // Only the left button counts; the grab point is kept only if the click script left the form
    // alive.
    if (e.button != MouseButton::Left) return;
    std::shared_ptr<bool> alive = alive_;
    FireScript(clickScript_, {}, formName_);
    if (*alive && dragEnabled_) grab_ = e.local;
}

void TfmCustomForm::OnMove(const MouseEvent& e) {
    // Dragging needs dragging enabled and the left button held.
    if (!dragEnabled_ || !(e.held & kLeftHeld)) return;
    // The grab point is in the client area; the window's left edge lies a
    // frame's width further out.
    FormFrame f = window_->Frame();
    // With the pointer at screen x 500, a grab at client x 20 and a 4-pixel frame, the window's
    // left edge goes to 476.
    window_->Move(e.screen.x - grab_.x - f.left, e.screen.y - grab_.y - f.top);
}

void TfmCustomForm::OnBackgroundClick() {
    // A background click fires only when a background script has been set.
    if (backgroundScript_ != -1) FireScript(backgroundScript_, {}, "");
}

// --- properties

TMyObject* TfmCustomForm::FindControl(const std::string& name) const {
    // A name matches either on its own or as "FORMNAME.NAME", in any case: for form MAIN, both
    // "ok" and "main.ok" find OK. When names repeat, the last match wins.
    const std::string wanted = UpperText(name);
    TMyObject* found = nullptr;
    for (const auto& d : definition_.Descriptions) {
        std::string own = UpperText(d->Name);
        if (own == wanted || formName_ + "." + own == wanted) found = d.get();
    }
    return found;
}

bool TfmCustomForm::SetProperty(const std::string& name, int32_t code, const std::string& value) {
    TMyObject* d = FindControl(name);
    if (!d) return false;
    // Codes outside the known range change nothing and report false.
    if (code < kPropText || code > kPropAlwaysOnTop) return false;
    IFormControl* c = ControlOf(d);
    const bool isForm = d->Type() == ControlRecordKind::Form;
    std::shared_ptr<bool> alive = alive_;
    switch (code) {
        case kPropText:
            switch (d->Type()) {
                case ControlRecordKind::Form:
                    static_cast<TMyForm*>(d)->Caption = value;
                    window_->SetCaption(value);
                    break;
                case ControlRecordKind::Label: static_cast<TMyLabel*>(d)->Caption = value; break;
                case ControlRecordKind::Button: static_cast<TMyButton*>(d)->Caption = value; break;
                case ControlRecordKind::RadioGroup: static_cast<TMyRadioGroup*>(d)->Caption = value; break;
                case ControlRecordKind::CheckBox: static_cast<TMyCheckBox*>(d)->Caption = value; break;
                case ControlRecordKind::Edit: static_cast<TMyEdit*>(d)->Text = value; break;
                // Every description has a Runtime since Build, so other control classes keep this
                // text there.
                default: RuntimeOf(d)->text = value; break;
            }
            if (c) c->SetText(value);
            break;
        case kPropCursor:
            d->Cursor = static_cast<int16_t>(SafeStrToInt(value));
            if (c) c->SetCursor(d->Cursor);
            break;
        case kPropEnabled:
            // Only a value that reads as 1 enables; anything else disables.
            SetEnabled(*d, SafeStrToInt(value) == 1);
            break;
        case kPropFile:
            if (d->Type() == ControlRecordKind::Flash) {
                auto& flash = static_cast<TMyFlash&>(*d);
                // Switches the movie to a file and reads it whole. A file that cannot be sized, is
                // larger than the limit or fails to read leaves MovieData empty.
                flash.FlashFile.Kind = 1;
                flash.FlashFile.FileName = value;
                flash.FlashFile.MovieData.clear();
                std::error_code ec;
                auto size = std::filesystem::file_size(value, ec);
                if (!ec && size <= kMaxMovieBytes) {
                    std::ifstream in(value, std::ios::binary);
                    flash.FlashFile.MovieData.resize(static_cast<size_t>(size));
                    in.read(reinterpret_cast<char*>(flash.FlashFile.MovieData.data()),
                            static_cast<std::streamsize>(size));
                    if (!in) flash.FlashFile.MovieData.clear();
                }
                LoadMovie(*RuntimeOf(d));
            } else if (d->Type() == ControlRecordKind::HTML) {
                if (c) c->Open(value);
            } else {
                return false;
            }
            break;
        case kPropHeight:
        case kPropWidth:
            (code == kPropHeight ? d->Height : d->Width) = SafeStrToInt(value);
            // The form is resized through SetFormClientSize, and a hint shape is redrawn to the
            // new size.
            if (isForm) {
                SetFormClientSize();
                if (static_cast<TMyForm*>(d)->BorderStyle == fbsHint) DrawHintShape();
            } else if (c) {
                c->SetBounds(ClampedBounds(*d));
            }
            break;
        case kPropLeft:
        case kPropTop:
            (code == kPropLeft ? d->Left : d->Top) = SafeStrToInt(value);
            if (isForm) {
                Rect b = window_->Bounds();
                Rect screen = platform_.desktop ? platform_.desktop->Screen() : Rect{};
                // Only the named coordinate changes; the other is taken from the current bounds,
                // and both are clamped to within a desktop's size of the screen.
                int32_t left = code == kPropLeft ? d->Left : b.left;
                int32_t top = code == kPropTop ? d->Top : b.top;
                window_->Move(std::clamp(left, screen.left - screen.Width(), screen.right + screen.Width()),
                              std::clamp(top, screen.top - screen.Height(), screen.bottom + screen.Height()));
            } else if (c) {
                c->SetBounds(ClampedBounds(*d));
            }
            break;
        case kPropAddress:
            if (d->Type() == ControlRecordKind::Flash) {
                auto& flash = static_cast<TMyFlash&>(*d);
                // Kind 2 makes LoadMovie fetch the movie through OnDownloadMovie.
                flash.FlashFile.Kind = 2;
                flash.FlashFile.Address = value;
                LoadMovie(*RuntimeOf(d));
            } else if (d->Type() == ControlRecordKind::HTML) {
                if (c) c->Open(value);
            } else if (isForm) {
                static_cast<TMyForm*>(d)->ActionURL = value;
                actionAddress_ = value;
            } else {
                return false;
            }
            break;
        case kPropValue:
            SetValue(*d, value);
            break;
        case kPropVisible:
            // Any value of 1 or more means visible.
            d->Visible = SafeStrToInt(value) >= 1;
            if (isForm) {
                // The form's own visibility is its window's.
                if (d->Visible && !window_->IsVisible()) window_->Show(FormShowMode::Normal);
                if (!d->Visible) window_->Hide();
            } else if (c) {
                c->SetVisible(d->Visible);
            }
            break;
        case kPropTag:
            d->Tag = SafeStrToInt(value);
            break;
        case kPropName:
            d->Name = value;
            if (c) c->SetName(d->Name);
            break;
        case kPropAlwaysOnTop:
            if (isForm) {
                auto* form = static_cast<TMyForm*>(d);
                // Any non-zero value turns on top on; the character's own setting still keeps the
                // window on top.
                form->AlwaysOnTop = SafeStrToInt(value) != 0;
                window_->SetStayOnTop(form->AlwaysOnTop || characterOnTop_);
                ReapplyRegion();
            }
            break;
        default:
            return false;
    }
    return true;
}

FormPropertyValue TfmCustomForm::GetProperty(const std::string& name, int32_t code) {
    TMyObject* d = FindControl(name);
    // An unknown name reads as an empty string.
    if (!d) return std::string();
    try {
        IFormControl* c = ControlOf(d);
        const bool isForm = d->Type() == ControlRecordKind::Form;
        switch (code) {
            case kPropText:
                switch (d->Type()) {
                    case ControlRecordKind::Form: return static_cast<TMyForm*>(d)->Caption;
                    case ControlRecordKind::Label: return static_cast<TMyLabel*>(d)->Caption;
                    case ControlRecordKind::Button: return static_cast<TMyButton*>(d)->Caption;
                    case ControlRecordKind::RadioGroup: return static_cast<TMyRadioGroup*>(d)->Caption;
                    case ControlRecordKind::CheckBox: return static_cast<TMyCheckBox*>(d)->Caption;
                    case ControlRecordKind::Edit: return c ? c->Text() : static_cast<TMyEdit*>(d)->Text;
                    default: return RuntimeOf(d)->text;
                }
            case kPropCursor: return std::to_string(d->Cursor);
            case kPropEnabled: return std::string(d->Enabled ? "1" : "0");
            case kPropFile:
                if (d->Type() == ControlRecordKind::Flash && static_cast<TMyFlash*>(d)->FlashFile.Kind == 1)
                    return static_cast<TMyFlash*>(d)->FlashFile.FileName;
                if (d->Type() == ControlRecordKind::HTML && static_cast<TMyHTML*>(d)->HTML.Kind == 1)
                    return static_cast<TMyHTML*>(d)->HTML.DocumentPath;
                // Descriptions without a file of their own give the boolean true, not text.
                return true;
            case kPropHeight: return std::to_string(d->Height);
            case kPropLeft: return std::to_string(d->Left);
            case kPropTop: return std::to_string(d->Top);
            case kPropAddress:
                if (d->Type() == ControlRecordKind::Flash) {
                    auto* f = static_cast<TMyFlash*>(d);
                    if (f->FlashFile.Kind == 2) return f->FlashFile.Address;
                } else if (d->Type() == ControlRecordKind::HTML) {
                    auto* h = static_cast<TMyHTML*>(d);
                    if (h->HTML.Kind == 2) return h->HTML.Address;
                } else if (isForm) {
                    return actionAddress_;
                }
                return true;
            case kPropValue: return AsText(GetValue(*d));
            case kPropVisible:
                // The form reports its window's visibility; a control reports its description's
                // flag.
                return std::string((isForm ? window_->IsVisible() : d->Visible) ? "1" : "0");
            case kPropWidth: return std::to_string(d->Width);
            case kPropTag: return std::to_string(d->Tag);
            case kPropName: return d->Name;
            case kPropAlwaysOnTop:
                // The form gives its flag as a boolean; other descriptions give the integer 0.
                if (isForm) return static_cast<TMyForm*>(d)->AlwaysOnTop;
                return int32_t{0};
            default:
                return true;
        }
    } catch (const std::exception&) {
        return std::string();
    }
}

}  // namespace vz
