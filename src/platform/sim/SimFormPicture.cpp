/*
 * Paints a simulated form into an image. The outer picture is filled with the frame colour and the
 * client image with the form colour and background. The visible controls are drawn onto the client
 * in creation order, then the client is copied inside the frame and the caption is written into
 * the title strip. Each control kind gets a fixed look built from boxes, marks and text. The
 * client canvas is released by leaving its block before the client is copied.
 */
#include "platform/sim/SimFormPicture.h"

#include <algorithm>
#include <string>

#include "platform/sim/SimForm.h"

namespace vz::sim {

namespace {

constexpr Argb kFrameColor = 0xFF7A96DFu;     // the window frame and title bar
constexpr Argb kCaptionColor = kOpaqueWhite;  // the title text
constexpr Argb kFieldColor = kOpaqueWhite;    // inside edits, lists, memos
constexpr Argb kFaceColor = 0xFFD4D0C8u;      // buttons
constexpr Argb kShadowColor = 0xFF808080u;    // outlines
constexpr Argb kSelectionColor = 0xFF316AC5u; // a list's chosen item
constexpr Argb kPlaceholderColor = 0xFF404040u;  // HTML views and movies
constexpr int32_t kTextInset = 3;
// A check box's or radio item's mark.
constexpr int32_t kMarkSize = 11;

// The form's colour as painted: a stored colour may carry no alpha.
Argb Opaque(Argb c) {
    // Forces full alpha: a stored 0x00336699 paints as 0xFF336699.
    return c | 0xFF000000u;
}

Font FontOf(const FormFont& f) {
    // Only name, size, style and colour carry over; FormFont's height is not used.
    Font font;
    font.name = f.name;
    font.size = f.size;
    font.style = f.style;
    font.color = Opaque(f.color);
    return font;
}

void Box(ICanvas& c, const Rect& r, Argb fill, Argb outline) {
    c.SetPen(Pen{.color = outline});
    c.SetBrush(Brush{.color = fill});
    c.Rectangle(r);
}

void Text(ICanvas& c, int32_t x, int32_t y, const std::string& text) {
    // Clears the brush before drawing, so text gets no filled backing.
    c.SetBrush(Brush{.style = BrushStyle::Clear});
    c.DrawText(x, y, text);
}

// Text vertically centred in r, from its left plus the inset.
void TextIn(ICanvas& c, const Rect& r, const std::string& text, bool centred = false) {
    TextSize size = c.MeasureText(text);
    // Example: in a 100-wide rect at left 10, text 40 wide starts at 40 when centred and at 13
    // otherwise.
    int32_t x = centred ? r.left + (r.Width() - size.width) / 2 : r.left + kTextInset;
    Text(c, x, r.top + (r.Height() - size.height) / 2, text);
}

void Mark(ICanvas& c, const Rect& r, bool on) {
    // The 11-pixel mark sits at the left, centred vertically; in a 20-high row starting at y 0 it
    // spans y 4 to 15.
    Rect box{r.left, r.top + (r.Height() - kMarkSize) / 2, r.left + kMarkSize,
             r.top + (r.Height() - kMarkSize) / 2 + kMarkSize};
    Box(c, box, kFieldColor, kShadowColor);
    if (on) {
        c.SetPen(Pen{.color = kOpaqueBlack, .width = 2});
        c.Line({box.left + 2, box.top + 5}, {box.left + 5, box.top + 8});
        c.Line({box.left + 5, box.top + 8}, {box.left + 9, box.top + 2});
    }
}

void DrawControl(ICanvas& c, const SimFormControl& k) {
    Rect r = k.Bounds();
    // Controls with an empty or inverted rectangle are skipped.
    if (r.Width() <= 0 || r.Height() <= 0) return;
    c.SetFont(FontOf(k.Font()));
    switch (k.Kind()) {
        case ControlKind::Label: TextIn(c, r, k.ShownText()); break;
        case ControlKind::Image:
            // The picture is drawn at the control's top-left; with no picture, a plain face box is
            // drawn instead.
            if (!k.Picture().IsEmpty()) c.DrawImage(r.left, r.top, k.Picture(), true);
            else Box(c, r, kFaceColor, kShadowColor);
            break;
        case ControlKind::Edit:
        case ControlKind::Memo:
            Box(c, r, kFieldColor, kShadowColor);
            if (k.Kind() == ControlKind::Edit) TextIn(c, r, k.ShownText());
            else Text(c, r.left + kTextInset, r.top + kTextInset, k.ShownText());
            break;
        case ControlKind::Button:
            Box(c, r, kFaceColor, kShadowColor);
            TextIn(c, r, k.ShownText(), true);
            break;
        case ControlKind::ComboBox: {
            Box(c, r, kFieldColor, kShadowColor);
            // The arrow takes a square of side min(height, width) at the right; the text is
            // centred in what remains.
            int32_t arrow = std::min(r.Height(), r.Width());
            Box(c, Rect{r.right - arrow, r.top, r.right, r.bottom}, kFaceColor, kShadowColor);
            c.SetPen(Pen{.color = kOpaqueBlack});
            c.SetBrush(Brush{.color = kOpaqueBlack});
            int32_t cx = r.right - arrow / 2, cy = r.top + r.Height() / 2;
            c.Polygon({{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}});
            TextIn(c, Rect{r.left, r.top, r.right - arrow, r.bottom}, k.ShownText());
            break;
        }
        case ControlKind::ListBox:
        case ControlKind::RadioGroup: {
            bool radio = k.Kind() == ControlKind::RadioGroup;
            // A radio group is filled with its own colour, a list box with the field colour.
            Box(c, r, radio ? Opaque(k.Color()) : kFieldColor, kShadowColor);
            // Row height is the larger of text height plus 2 and mark size plus 2; text 13 high
            // gives 15.
            int32_t line = std::max(c.MeasureText("Ag").height + 2, kMarkSize + 2);
            // A radio group spends its first row on its caption; a list box starts 2 pixels in.
            int32_t y = r.top + (radio ? line : 2);
            if (radio) Text(c, r.left + kTextInset, r.top + 1, k.ShownText());
            // Rows that would pass the bottom are not drawn, so surplus items are cut off.
            for (size_t i = 0; i < k.Items().size() && y + line <= r.bottom; ++i, y += line) {
                Rect row{r.left + 2, y, r.right - 2, y + line};
                bool chosen = int32_t(i) == k.ItemIndex();
                if (radio) {
                    Mark(c, row, chosen);
                    TextIn(c, Rect{row.left + kMarkSize + 2, row.top, row.right, row.bottom}, k.Items()[i]);
                } else {
                    if (chosen) Box(c, row, kSelectionColor, kSelectionColor);
                    TextIn(c, row, k.Items()[i]);
                }
            }
            break;
        }
        case ControlKind::CheckBox:
            Mark(c, r, k.IsChecked());
            TextIn(c, Rect{r.left + kMarkSize + 2, r.top, r.right, r.bottom}, k.ShownText());
            break;
        case ControlKind::Bevel:
            c.SetPen(Pen{.color = kShadowColor});
            c.SetBrush(Brush{.style = BrushStyle::Clear});
            c.Rectangle(r);
            break;
        case ControlKind::PictureButton:
            if (!k.Picture().IsEmpty()) c.DrawImage(r.left, r.top, k.Picture(), true);
            else Box(c, r, kFaceColor, kShadowColor);
            break;
        case ControlKind::HtmlView:
        case ControlKind::Movie:
            Box(c, r, kPlaceholderColor, kShadowColor);
            // Placeholder text replaces the control font with a default font in white.
            c.SetFont(Font{.color = kOpaqueWhite});
            TextIn(c, r, k.Location());
            break;
    }
}

}  // namespace

Image DrawSimForm(const SimFormWindow& form, IPainter& painter) {
    Rect outer = form.Bounds();
    // A form whose outer rectangle is empty paints as an empty image.
    if (outer.Width() <= 0 || outer.Height() <= 0) return {};
    FormFrame frame = form.Frame();
    Image picture(outer.Width(), outer.Height(), kFrameColor);
    Image client(form.ClientWidth(), form.ClientHeight(), Opaque(form.Color()));
    // The background is copied first, so the controls paint over it.
    if (!form.Background().IsEmpty()) client.CopyFrom(form.Background(), 0, 0);
    {
        std::unique_ptr<ICanvas> c = painter.Open(client);
        for (const SimFormControl* k : form.Controls())
            if (k->IsVisible()) DrawControl(*c, *k);
    }
    picture.CopyFrom(client, frame.left, frame.top);
    // Only a frame with a title strip gets the caption; borderless and full-screen forms have
    // none.
    if (frame.top > 0) {
        std::unique_ptr<ICanvas> c = painter.Open(picture);
        c->SetFont(Font{.style = kBold, .color = kCaptionColor});
        TextIn(*c, Rect{frame.left, 0, outer.Width() - frame.right, frame.top}, form.Caption());
    }
    return picture;
}

}  // namespace vz::sim
