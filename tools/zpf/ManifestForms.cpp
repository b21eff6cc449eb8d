// Custom forms: the form description and its controls, serialised as the
// form runtime reads them (a length-prefixed record per description).
#include <climits>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "ManifestEntry.h"
#include "package/FormControlRecords.h"

namespace zpf {

namespace {

using vz::ControlRecordKind;

// Pairs a manifest control type with its record kind and the size a control gets when the manifest
// gives no width or height.
struct ControlType {
    ControlRecordKind type;
    int32_t width, height;  // size of a new control of this type
};

// Maps the "type" text, matched exactly and in lower case, to a kind and default size: a "button"
// without width or height becomes 75 by 25. The map's sorted order is also the order of names
// listed when a type is unknown. No entry maps to the form kind.
const std::map<std::string, ControlType> kControlTypes = {
    {"label", {ControlRecordKind::Label, 65, 13}},         {"image", {ControlRecordKind::Image, 100, 100}},
    {"edit", {ControlRecordKind::Edit, 121, 21}},          {"button", {ControlRecordKind::Button, 75, 25}},
    {"combo_box", {ControlRecordKind::ComboBox, 145, 21}}, {"radio_group", {ControlRecordKind::RadioGroup, 185, 105}},
    {"list_box", {ControlRecordKind::ListBox, 121, 97}},   {"check_box", {ControlRecordKind::CheckBox, 97, 17}},
    {"memo", {ControlRecordKind::Memo, 185, 89}},          {"html", {ControlRecordKind::HTML, 300, 150}},
    {"flash", {ControlRecordKind::Flash, 160, 100}},       {"bevel", {ControlRecordKind::Bevel, 300, 200}},
    {"bit_button", {ControlRecordKind::BitBtn, 75, 25}}};

// A new form as the authoring tool makes one.
constexpr int32_t kFormWidth = 423;
constexpr int32_t kFormHeight = 309;

// Names for the form's "border" field; an integer 0 to 6 is also accepted in their place.
const std::map<std::string, int64_t> kBorders = {
    {"dialog", 0},      {"single", 1},           {"none", 2}, {"sizeable", 3},
    {"tool_window", 4}, {"size_tool_window", 5}, {"hint", 6}};

// Names for the form's "position" field; an integer 0 to 16 may be given instead.
const std::map<std::string, int64_t> kPositions = {{"designed", 0},
                                                   {"default", 1},
                                                   {"default_pos_only", 2},
                                                   {"default_size_only", 3},
                                                   {"screen_center", 4},
                                                   {"desktop_center", 5},
                                                   {"main_form_center", 6},
                                                   {"owner_form_center", 7},
                                                   {"above_taskbar_left", 8},
                                                   {"above_taskbar_center", 9},
                                                   {"above_taskbar_right", 10},
                                                   {"top_left_screen", 11},
                                                   {"top_center_screen", 12},
                                                   {"top_right_screen", 13},
                                                   {"bottom_left_screen", 14},
                                                   {"bottom_center_screen", 15},
                                                   {"bottom_right_screen", 16}};

// Shared by buttons and bit buttons; 0 to 2 may also be given as integers.
const std::map<std::string, int64_t> kButtonModes = {{"normal", 0}, {"submit", 1}, {"reset", 2}};

// Default colour of forms and radio groups.
constexpr int32_t kButtonFace = int32_t(vz::kColorBtnFace);

// Colours of forms are Windows colours (0x00BBGGRR, or a system colour code
// with the top bit set): "#rrggbb" is converted, an integer is kept as it is.
int32_t FormColor(const Entry& e, const char* key, int32_t fallback) {
    // Absence gives the fallback silently.
    if (!e.Has(key)) return fallback;
    const auto& v = e.Json().at(key);
    // An integer from INT32_MIN to UINT32_MAX keeps its 32-bit pattern, so 2147483663 (0x8000000F)
    // becomes a negative value with the top bit set. Integers in this range never reach Color, so
    // they are never byte-swapped.
    if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= UINT32_MAX)
        return int32_t(uint32_t(v.get<int64_t>()));
    // The 0xRRGGBB from Color is reordered to 0x00BBGGRR: "#ff8000" gives 0xff8000, then 0x0080ff.
    // An integer outside the range above also lands here; Color reports it and the fallback is
    // used.
    if (auto c = e.Color(key)) return int32_t((*c & 0xff) << 16 | (*c & 0xff00) | (*c >> 16));
    return fallback;
}

// Stores the script id, or -1 for none or an unresolved name, in the given event slot.
void SetScript(vz::TMyObject& d, vz::ScriptSlot slot, const Entry& e, const char* key,
               const NameTables& names) {
    d.Scripts[slot].ScriptId = ScriptRef(e, key, names);
}

// Absence gives an empty list. Each non-text item is reported at its index, such as "lines[2]",
// and skipped, as is any item ToPackageText rejects. The result can therefore be shorter than the
// manifest list, with later items shifted down.
std::vector<std::string> Strings(const Entry& e, const char* key) {
    std::vector<std::string> list;
    if (const ManifestJson* items = e.Array(key))
        for (size_t i = 0; i < items->size(); ++i) {
            std::string where = e.PathOf(key) + "[" + std::to_string(i) + "]";
            if (!(*items)[i].is_string()) {
                e.Report().Add(where, "expected a text");
                continue;
            }
            if (auto t = ToPackageText((*items)[i].get<std::string>(), where, e.Report()))
                list.push_back(*t);
        }
    return list;
}

// Reads the fields every description shares. Width and height default to the per-type size passed
// in and must not be negative, and cursor must fit in 16 bits.
void SetCommon(vz::TMyObject& d, const Entry& e, int32_t width, int32_t height) {
    d.Name = e.Text("name", "");
    d.Left = int32_t(e.Int("left", 0, INT32_MIN, INT32_MAX));
    d.Top = int32_t(e.Int("top", 0, INT32_MIN, INT32_MAX));
    d.Width = int32_t(e.Int("width", width, 0, INT32_MAX));
    d.Height = int32_t(e.Int("height", height, 0, INT32_MAX));
    d.Tag = int32_t(e.Int("tag", 0, INT32_MIN, INT32_MAX));
    d.Visible = e.Bool("visible", true);
    d.Cursor = int16_t(e.Int("cursor", 0, INT16_MIN, INT16_MAX));
    d.IncludeOnSubmit = e.Bool("include_on_submit", true);
    d.Enabled = e.Bool("enabled", true);
    d.Showpopup = e.Bool("show_popup", false);
}

// With no "font" field an empty object is read, so every field takes the new-font default. A
// "font" that is not an object is reported, and the font is left as it was.
void SetFont(vz::TMyFont& font, const Entry& control) {
    static const ManifestJson kEmpty = ManifestJson::object();
    const ManifestJson& j = control.Has("font") ? control.Json().at("font") : kEmpty;
    Entry f(j, control.PathOf("font"), control.Report());
    if (!f.IsObject()) return;
    f.AllowOnly(
        {"name", "color", "size", "bold", "underline", "italic", "strike", "charset", "height"});
    // The defaults are those of a new control's font.
    const vz::TMyFont fresh;
    // Size is read first because the default height is derived from it.
    int32_t size = int32_t(f.Int("size", fresh.Size, 1, 1000));
    font.Name = f.Text("name", fresh.Name);
    font.Color = FormColor(f, "color", fresh.Color);
    font.Size = size;
    // Style bits: bold 1, underline 2, italic 4, strike 8; bold plus italic gives 5.
    font.Style = uint8_t((f.Bool("bold", false) ? 1 : 0) | (f.Bool("underline", false) ? 2 : 0) |
                         (f.Bool("italic", false) ? 4 : 0) | (f.Bool("strike", false) ? 8 : 0));
    font.Charset = uint8_t(f.Int("charset", fresh.Charset, 0, 255));
    // The stored height wins over the size; at 96 dots per inch it follows from the size.
    font.Height = int32_t(f.Int("height", -((size * 96 + 36) / 72), INT32_MIN, INT32_MAX));
}

// A picture: a PNG (stored as a Windows bitmap), or a GIF, JPEG or BMP file as it is.
void SetPicture(vz::TMyFormBackground& picture, const Entry& e, const char* key,
                const std::string& baseDir) {
    using Picture = vz::TMyFormBackground;
    // Only a present key is read, so MaybeText's required flag reports just a non-text value. The
    // extension is compared upper-cased, so "a.png" and "A.PNG" are treated alike.
    if (auto file = e.Has(key) ? e.MaybeText(key, true) : std::nullopt) {
        std::string ext = Upper(std::filesystem::path(*file).extension().string());
        // The PNG is decoded and re-encoded as a bitmap; if reading fails, the picture keeps its
        // previous data and format.
        if (ext == ".PNG") {
            if (auto image = ReadManifestPng(e, key, baseDir)) {
                picture.Data = EncodeBitmapFile(*image);
                picture.Format = Picture::kBitmap;
            }
        } else if (ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".BMP") {
            // The format is set before the read, so a failed read leaves that format with empty
            // data. ".jpg" and ".jpeg" both store as JPEG, and the file bytes are kept unchanged.
            picture.Format = ext == ".GIF"   ? Picture::kGif
                             : ext == ".BMP" ? Picture::kBitmap
                                             : Picture::kJpeg;
            picture.Data = ReadManifestFile(e, key, baseDir, *file).value_or(vz::Bytes{});
        } else {
            // Any other extension is reported, and the picture is left untouched.
            e.Fail(key, "a picture is a .png, .gif, .jpg or .bmp file");
        }
    }
}

// An "address" makes the document one fetched from that address and ignores "lines" and "path"
// even when they are given. Otherwise the lines, an empty image-file set and the path are stored.
void SetHtml(vz::TMyHTMLFile& html, const Entry& control) {
    if (control.Has("address")) {
        html.Kind = vz::kFileAtAddress;
        html.Address = control.Text("address", "");
        return;
    }
    html.Lines = Strings(control, "lines");
    // No image files travel with the document.
    html.ImageFiles = vz::TMyHTMLFile::MakeImageFiles({});
    html.DocumentPath = control.Text("path", "");
}

// An "address" wins over "movie". A local movie stores only its file name, without folders, plus
// its bytes, or empty bytes when reading failed. With neither key nothing is set.
void SetMovie(vz::TMyFlashFile& movie, const Entry& control, const std::string& baseDir) {
    if (control.Has("address")) {
        movie.Kind = vz::kFileAtAddress;
        movie.Address = control.Text("address", "");
        return;
    }
    if (auto file = control.Has("movie") ? control.MaybeText("movie", true) : std::nullopt) {
        movie.FileName = std::filesystem::path(*file).filename().string();
        movie.MovieData = ReadManifestFile(control, "movie", baseDir, *file).value_or(vz::Bytes{});
    }
}

// Builds the form's own record. A new form defaults to 423 by 309, button-face colour, a sizeable
// border and the screen-centre position.
vz::TMyForm FormDescription(const Entry& form, const NameTables& names,
                            const std::string& baseDir) {
    vz::TMyForm d;
    SetCommon(d, form, kFormWidth, kFormHeight);
    d.Caption = form.Text("caption", "");
    d.Color = uint32_t(FormColor(form, "color", kButtonFace));
    d.BorderStyle = uint8_t(form.Choice("border", kBorders, 0, 6).value_or(vz::fbsSizeable));
    d.Position = uint8_t(form.Choice("position", kPositions, 0, 16).value_or(vz::fpoScreenCenter));
    SetPicture(d.Background, form, "background", baseDir);
    d.Borderless = form.Bool("borderless", false);
    // A present border_icons list replaces the default set: the bits start at zero, so only listed
    // icons are kept, and an empty list means none. Each unrecognised item is reported under
    // border_icons, not at its index, and skipped.
    if (const ManifestJson* list = form.Array("border_icons")) {
        static const std::map<std::string, uint8_t> kIcons = {
            {"system_menu", vz::kBorderIconSystemMenu},
            {"minimize", vz::kBorderIconMinimize},
            {"maximize", vz::kBorderIconMaximize},
            {"help", vz::kBorderIconHelp}};
        d.BorderIcons = 0;
        for (const auto& v : *list) {
            auto it = v.is_string() ? kIcons.find(v.get<std::string>()) : kIcons.end();
            if (it == kIcons.end())
                form.Fail("border_icons", "expected system_menu, minimize, maximize or help");
            else
                d.BorderIcons |= it->second;
        }
    }
    d.ActionURL = form.Text("action_url", "");
    d.AlwaysOnTop = form.Bool("always_on_top", false);
    d.FullScreen = form.Bool("full_screen", false);
    d.Dragable = form.Bool("draggable", false);
    SetScript(d, vz::kOnShow, form, "on_show", names);
    SetScript(d, vz::kOnClose, form, "on_close", names);
    SetScript(d, vz::kOnClick, form, "on_click", names);
    return d;
}

// Creates the record for the control's kind and fills it case by case; the static casts take the
// created object to be the class matching that kind. Each case reads only the fields its kind
// accepts, and the order of reads within a case decides the order of any problem reports.
std::unique_ptr<vz::TMyObject> ControlDescription(const Entry& c, const ControlType& type,
                                                  const NameTables& names,
                                                  const std::string& baseDir) {
    auto made = vz::CreateDescription(int16_t(type.type));
    vz::TMyObject& d = *made;
    const int32_t w = type.width, h = type.height;
    switch (type.type) {
        case ControlRecordKind::Label: {  // the label keeps its caption before the common block
            auto& label = static_cast<vz::TMyLabel&>(d);
            // Labels check their own keys here, because AllowControlKeys has no entry for them and
            // returns early.
            c.AllowOnly({"type", "name", "left", "top", "width", "height", "tag", "visible",
                         "cursor", "include_on_submit", "enabled", "show_popup", "caption", "font",
                         "on_click"});
            label.Caption = c.Text("caption", "");
            SetCommon(d, c, w, h);
            SetFont(d.Font, c);
            SetScript(d, vz::kOnClick, c, "on_click", names);
            break;
        }
        case ControlRecordKind::Image:
            SetCommon(d, c, w, h);
            SetPicture(static_cast<vz::TMyImage&>(d).Image, c, "picture", baseDir);
            SetScript(d, vz::kOnClick, c, "on_click", names);
            break;
        case ControlRecordKind::Edit: {
            auto& edit = static_cast<vz::TMyEdit&>(d);
            SetCommon(d, c, w, h);
            edit.Text = c.Text("text", "");
            edit.PasswordField = c.Bool("password", false);
            SetFont(d.Font, c);
            SetScript(d, vz::kOnChange, c, "on_change", names);
            break;
        }
        case ControlRecordKind::Button: {
            auto& button = static_cast<vz::TMyButton&>(d);
            SetCommon(d, c, w, h);
            button.Caption = c.Text("caption", "Button");
            button.SubmitValue = c.Text("submit_value", "");
            button.Mode = uint8_t(c.Choice("mode", kButtonModes, 0, 2).value_or(vz::Normal));
            SetFont(d.Font, c);
            SetScript(d, vz::kOnClick, c, "on_click", names);
            break;
        }
        case ControlRecordKind::ComboBox:
        case ControlRecordKind::ListBox:
            SetCommon(d, c, w, h);
            static_cast<vz::ItemsControlRecord&>(d).Items = Strings(c, "items");
            SetFont(d.Font, c);
            SetScript(d, vz::kOnClick, c, "on_click", names);
            break;
        case ControlRecordKind::RadioGroup: {
            auto& group = static_cast<vz::TMyRadioGroup&>(d);
            SetCommon(d, c, w, h);
            group.Items = Strings(c, "items");
            group.Caption = c.Text("caption", "");
            group.Color = uint32_t(FormColor(c, "color", kButtonFace));
            SetFont(d.Font, c);
            SetScript(d, vz::kOnClick, c, "on_click", names);
            break;
        }
        case ControlRecordKind::CheckBox: {
            auto& box = static_cast<vz::TMyCheckBox&>(d);
            SetCommon(d, c, w, h);
            box.Caption = c.Text("caption", "");
            box.CheckedValue = c.Text("checked_value", "");
            box.Checked = c.Bool("checked", false);
            SetFont(d.Font, c);
            SetScript(d, vz::kOnClick, c, "on_click", names);
            break;
        }
        case ControlRecordKind::Memo:
            SetCommon(d, c, w, h);
            static_cast<vz::TMyMemo&>(d).Lines = Strings(c, "lines");
            SetFont(d.Font, c);
            SetScript(d, vz::kOnClick, c, "on_click", names);
            SetScript(d, vz::kOnChange, c, "on_change", names);
            break;
        case ControlRecordKind::HTML:
            SetCommon(d, c, w, h);
            SetHtml(static_cast<vz::TMyHTML&>(d).HTML, c);
            break;
        case ControlRecordKind::Flash:
            SetCommon(d, c, w, h);
            SetMovie(static_cast<vz::TMyFlash&>(d).FlashFile, c, baseDir);
            SetScript(d, vz::kOnDownloadError, c, "on_download_error", names);
            SetScript(d, vz::kOnDownloadStart, c, "on_download_start", names);
            SetScript(d, vz::kOnDownloadData, c, "on_download_data", names);
            SetScript(d, vz::kOnDownloadEnd, c, "on_download_end", names);
            break;
        case ControlRecordKind::Bevel: {
            auto& bevel = static_cast<vz::TMyBevel&>(d);
            SetCommon(d, c, w, h);
            // The defaults are the values the created bevel record already holds; style must be 0
            // or 1 and shape 0 to 6.
            bevel.Style = uint8_t(c.Int("style", bevel.Style, 0, 1));
            bevel.Shape = uint8_t(c.Int("shape", bevel.Shape, 0, 6));
            break;
        }
        case ControlRecordKind::BitBtn: {
            auto& button = static_cast<vz::TMyBitBtn&>(d);
            SetCommon(d, c, w, h);
            button.Mode = uint8_t(c.Choice("mode", kButtonModes, 0, 2).value_or(vz::Normal));
            SetPicture(button.IdleBitmap, c, "idle_picture", baseDir);
            SetPicture(button.HoverBitmap, c, "hover_picture", baseDir);
            SetPicture(button.ClickBitmap, c, "click_picture", baseDir);
            SetScript(d, vz::kOnClick, c, "on_click", names);
            // This script goes into a field of its own on the bit button, not into the Scripts
            // slots.
            button.OnChangeBitmap.ScriptId = ScriptRef(c, "on_change_bitmap", names);
            break;
        }
        // No manifest type maps to the form kind, so this case only completes the switch.
        case ControlRecordKind::Form:
            break;
    }
    return made;
}

// Keys every control kind accepts: "type" plus the fields SetCommon reads.
const char* const kCommonKeys[] = {"type",    "name",      "left",    "top",    "width",
                                   "height",  "tag",       "visible", "cursor", "include_on_submit",
                                   "enabled", "show_popup"};

// Reports each key that is neither common nor one of the kind's own. The allowed list is built on
// each call and repeated in every message. Labels are absent from the map and non-objects are
// skipped, so both return without checks.
void AllowControlKeys(const Entry& c, ControlRecordKind code) {
    std::map<ControlRecordKind, std::vector<const char*>> own = {
        {ControlRecordKind::Image, {"picture", "on_click"}},
        {ControlRecordKind::Edit, {"text", "password", "font", "on_change"}},
        {ControlRecordKind::Button, {"caption", "submit_value", "mode", "font", "on_click"}},
        {ControlRecordKind::ComboBox, {"items", "font", "on_click"}},
        {ControlRecordKind::RadioGroup, {"items", "caption", "color", "font", "on_click"}},
        {ControlRecordKind::ListBox, {"items", "font", "on_click"}},
        {ControlRecordKind::CheckBox, {"caption", "checked_value", "checked", "font", "on_click"}},
        {ControlRecordKind::Memo, {"lines", "font", "on_click", "on_change"}},
        {ControlRecordKind::HTML, {"address", "lines", "path"}},
        {ControlRecordKind::Flash,
         {"address", "movie", "on_download_error", "on_download_start", "on_download_data",
          "on_download_end"}},
        {ControlRecordKind::Bevel, {"style", "shape"}},
        {ControlRecordKind::BitBtn,
         {"mode", "idle_picture", "hover_picture", "click_picture", "on_click",
          "on_change_bitmap"}}};
    if (!own.count(code) || !c.Json().is_object()) return;
    std::vector<const char*> keys(std::begin(kCommonKeys), std::end(kCommonKeys));
    keys.insert(keys.end(), own[code].begin(), own[code].end());
    // Keys are reported through Fail, so the path is the control's location plus the key.
    for (const auto& [key, value] : c.Json().items()) {
        bool known = false;
        for (const char* k : keys) known |= key == k;
        if (known) continue;
        std::string list;
        for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
        c.Fail(key, "unknown field (expected one of: " + list + ")");
    }
}

}  // namespace

// Checks the form's keys, builds the form record, then one record per usable control in manifest
// order, and writes them all as one definition stream. Problems are collected rather than stopping
// the build, so bytes come back even after problems were reported.
vz::Bytes CompileFormDefinition(const Entry& form, const NameTables& names,
                                const std::string& baseDir) {
    form.AllowOnly({"name",        "caption",    "left",         "top",        "width",
                    "height",      "tag",        "visible",      "cursor",     "include_on_submit",
                    "enabled",     "show_popup", "color",        "border",     "position",
                    "background",  "borderless", "border_icons", "action_url", "always_on_top",
                    "full_screen", "draggable",  "on_show",      "on_close",   "on_click",
                    "controls"});
    // The runtime reads the low 16 bits of the form's tag where it expects the
    // next record type: 1 would hide the form from scripts, 65535 end it.
    int64_t tag = form.Int("tag", 0, INT32_MIN, INT32_MAX);
    // The mask applies to the int64 value, so 65537 (0x10001) has low bits 1 and -1 has low bits
    // 0xFFFF; both are reported. The tag is still stored as given when the form record is built.
    if ((tag & 0xffff) == 1 || (tag & 0xffff) == 0xffff)
        form.Fail("tag", "a form tag whose low 16 bits are 1 or 65535 breaks the form's reading");
    const vz::TMyForm formDescription = FormDescription(form, names, baseDir);
    std::vector<std::unique_ptr<vz::TMyObject>> controls;
    // Counts control names upper-cased, so "Ok" and "OK" clash.
    std::map<std::string, int> seen;
    if (const ManifestJson* list = form.Array("controls")) {
        for (size_t i = 0; i < list->size(); ++i) {
            // The problem path is the controls path plus the index, such as controls[2]. The
            // control's name is appended in quotes when it is a string, so reports can be found by
            // name.
            std::string where = form.PathOf("controls") + "[" + std::to_string(i) + "]";
            const auto& j = (*list)[i];
            if (j.is_object() && j.contains("name") && j["name"].is_string())
                where += " " + Quoted(j["name"].get<std::string>());
            Entry c(j, where, form.Report());
            // A non-object, or a control without a usable type, is skipped and produces no record.
            if (!c.IsObject()) continue;
            auto typeName = c.MaybeText("type", true);
            if (!typeName) continue;
            auto type = kControlTypes.find(*typeName);
            if (type == kControlTypes.end()) {
                std::string known;
                for (const auto& [n, t] : kControlTypes) known += (known.empty() ? "" : ", ") + n;
                c.Fail("type", "unknown control type " + Quoted(*typeName) +
                                   " (expected one of: " + known + ")");
                continue;
            }
            std::string name = c.Text("name", "");
            // An empty or missing name is reported, and so is every repeat of a name after its
            // first use; both kinds of control are still compiled.
            if (name.empty())
                c.Fail("name", "a control needs a name (scripts find controls by name)");
            else if (seen[Upper(name)]++)
                c.Fail("name", "duplicate control name " + Quoted(name));
            AllowControlKeys(c, type->second.type);
            controls.push_back(ControlDescription(c, type->second, names, baseDir));
        }
    }
    // The form record goes first, then the controls in manifest order. The pointers refer to
    // formDescription and to the owned controls, which all live until the write returns.
    std::vector<const vz::TMyObject*> descriptions = {&formDescription};
    for (const auto& control : controls) descriptions.push_back(control.get());
    return vz::WriteFormDefinition(descriptions);
}

}  // namespace zpf
