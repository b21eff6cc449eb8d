// Custom forms: the form description and its controls, serialised as the
// form runtime reads them (a length-prefixed record per description).
#include <climits>
#include <filesystem>
#include <map>

#include "ManifestEntry.h"
#include "package/FormControlRecords.h"

namespace zpf {

namespace {

struct ControlType {
    int16_t code;
    int32_t width, height;  // size of a new control of this type
};

const std::map<std::string, ControlType> kControlTypes = {
    {"label", {2, 65, 13}},      {"image", {3, 100, 100}},    {"edit", {4, 121, 21}},
    {"button", {5, 75, 25}},     {"combo_box", {6, 145, 21}}, {"radio_group", {7, 185, 105}},
    {"list_box", {8, 121, 97}},  {"check_box", {9, 97, 17}},  {"memo", {10, 185, 89}},
    {"html", {11, 300, 150}},    {"flash", {12, 160, 100}},   {"bevel", {13, 300, 200}},
    {"bit_button", {14, 75, 25}}};

const std::map<std::string, int64_t> kBorders = {
    {"dialog", 0},      {"single", 1},           {"none", 2}, {"sizeable", 3},
    {"tool_window", 4}, {"size_tool_window", 5}, {"hint", 6}};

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

const std::map<std::string, int64_t> kButtonModes = {{"normal", 0}, {"submit", 1}, {"reset", 2}};

constexpr int32_t kButtonFace = int32_t(vz::kColorBtnFace);

// Colours of forms are Windows colours (0x00BBGGRR, or a system colour code
// with the top bit set): "#rrggbb" is converted, an integer is kept as it is.
int32_t FormColor(const Entry& e, const char* key, int32_t fallback) {
    if (!e.Has(key)) return fallback;
    const auto& v = e.Json().at(key);
    if (v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= UINT32_MAX)
        return int32_t(uint32_t(v.get<int64_t>()));
    if (auto c = e.Color(key)) return int32_t((*c & 0xff) << 16 | (*c & 0xff00) | (*c >> 16));
    return fallback;
}

void WriteScript(vz::MemoryStream& s, const Entry& e, const char* key, const NameTables& names) {
    vz::WriteInt32(s, ScriptRef(e, key, names));
}

void WriteStrings(vz::MemoryStream& s, const Entry& e, const char* key) {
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
    vz::WriteStringList(s, list);
}

void WriteCommon(vz::MemoryStream& s, const Entry& e, int32_t width, int32_t height) {
    vz::WriteString(s, e.Text("name", ""));
    vz::WriteInt32(s, int32_t(e.Int("left", 0, INT32_MIN, INT32_MAX)));
    vz::WriteInt32(s, int32_t(e.Int("top", 0, INT32_MIN, INT32_MAX)));
    vz::WriteInt32(s, int32_t(e.Int("width", width, 0, INT32_MAX)));
    vz::WriteInt32(s, int32_t(e.Int("height", height, 0, INT32_MAX)));
    vz::WriteInt32(s, int32_t(e.Int("tag", 0, INT32_MIN, INT32_MAX)));
    vz::WriteByte(s, e.Bool("visible", true) ? 1 : 0);
    vz::WriteInt32(s, int32_t(e.Int("cursor", 0, INT16_MIN, INT16_MAX)));
    vz::WriteByte(s, e.Bool("include_on_submit", true) ? 1 : 0);
    vz::WriteByte(s, e.Bool("enabled", true) ? 1 : 0);
    vz::WriteByte(s, e.Bool("show_popup", false) ? 1 : 0);
    vz::WriteInt32(s, 0);  // extension block size
}

void WriteFont(vz::MemoryStream& s, const Entry& control) {
    static const ManifestJson kEmpty = ManifestJson::object();
    const ManifestJson& j = control.Has("font") ? control.Json().at("font") : kEmpty;
    Entry f(j, control.PathOf("font"), control.Report());
    if (!f.IsObject()) return;
    f.AllowOnly(
        {"name", "color", "size", "bold", "underline", "italic", "strike", "charset", "height"});
    // The defaults are those of a new control's font.
    int32_t size = int32_t(f.Int("size", 8, 1, 1000));
    vz::WriteString(s, f.Text("name", "MS Sans Serif"));
    vz::WriteInt32(s, FormColor(f, "color", int32_t(vz::kColorWindowText)));
    vz::WriteInt32(s, size);
    vz::WriteByte(s,
                  uint8_t((f.Bool("bold", false) ? 1 : 0) | (f.Bool("underline", false) ? 2 : 0) |
                          (f.Bool("italic", false) ? 4 : 0) | (f.Bool("strike", false) ? 8 : 0)));
    vz::WriteByte(s, uint8_t(f.Int("charset", 1, 0, 255)));
    // The stored height wins over the size; at 96 dots per inch it follows from the size.
    vz::WriteInt32(s, int32_t(f.Int("height", -((size * 96 + 36) / 72), INT32_MIN, INT32_MAX)));
}

// A picture: a PNG (stored as a Windows bitmap), or a GIF, JPEG or BMP file as it is.
void WritePicture(vz::MemoryStream& s, const Entry& e, const char* key,
                  const std::string& baseDir) {
    vz::Bytes data;
    uint8_t format = 0;
    if (auto file = e.Has(key) ? e.MaybeText(key, true) : std::nullopt) {
        std::string ext = Upper(std::filesystem::path(*file).extension().string());
        if (ext == ".PNG") {
            if (auto image = ReadManifestPng(e, key, baseDir)) {
                data = EncodeBitmapFile(*image);
                format = '3';
            }
        } else if (ext == ".GIF" || ext == ".JPG" || ext == ".JPEG" || ext == ".BMP") {
            format = ext == ".GIF" ? '2' : ext == ".BMP" ? '3' : '4';
            data = ReadManifestFile(e, key, baseDir, *file).value_or(vz::Bytes{});
        } else {
            e.Fail(key, "a picture is a .png, .gif, .jpg or .bmp file");
        }
    }
    vz::WriteBlob(s, data);
    vz::WriteInt32(s, 0);
    vz::WriteByte(s, format);
}

void WriteHtml(vz::MemoryStream& s, const Entry& control) {
    if (control.Has("address")) {
        vz::WriteByte(s, 2);
        vz::WriteString(s, control.Text("address", ""));
        return;
    }
    vz::WriteByte(s, 1);
    WriteStrings(s, control, "lines");
    vz::MemoryStream images;
    vz::WriteInt32(images, 0);  // no image files travel with the document
    vz::WriteBlob(s, images.Data());
    vz::WriteString(s, control.Text("path", ""));
}

void WriteMovie(vz::MemoryStream& s, const Entry& control, const std::string& baseDir) {
    if (control.Has("address")) {
        vz::WriteByte(s, 2);
        vz::WriteString(s, control.Text("address", ""));
        return;
    }
    vz::WriteByte(s, 1);
    vz::Bytes data;
    std::string name;
    if (auto file = control.Has("movie") ? control.MaybeText("movie", true) : std::nullopt) {
        name = std::filesystem::path(*file).filename().string();
        data = ReadManifestFile(control, "movie", baseDir, *file).value_or(vz::Bytes{});
    }
    vz::WriteBlob(s, data);
    vz::WriteString(s, name);
}

void WriteRecord(vz::MemoryStream& out, int16_t type, const vz::Bytes& body) {
    vz::WriteInt32(out, int32_t(body.size() + 2));
    vz::WriteInt16(out, type);
    out.Write(body.data(), body.size());
}

vz::Bytes FormBody(const Entry& form, const NameTables& names, const std::string& baseDir) {
    vz::MemoryStream s;
    WriteCommon(s, form, 423, 309);
    vz::WriteString(s, form.Text("caption", ""));
    vz::WriteInt32(s, FormColor(form, "color", kButtonFace));
    vz::WriteByte(s, uint8_t(form.Choice("border", kBorders, 0, 6).value_or(3)));
    vz::WriteByte(s, uint8_t(form.Choice("position", kPositions, 0, 16).value_or(4)));
    WritePicture(s, form, "background", baseDir);
    vz::WriteByte(s, form.Bool("borderless", false) ? 1 : 0);
    uint8_t icons = 7;  // system menu, minimize, maximize
    if (const ManifestJson* list = form.Array("border_icons")) {
        static const std::map<std::string, int> kIcons = {
            {"system_menu", 1}, {"minimize", 2}, {"maximize", 4}, {"help", 8}};
        icons = 0;
        for (const auto& v : *list) {
            auto it = v.is_string() ? kIcons.find(v.get<std::string>()) : kIcons.end();
            if (it == kIcons.end())
                form.Fail("border_icons", "expected system_menu, minimize, maximize or help");
            else
                icons |= uint8_t(it->second);
        }
    }
    vz::WriteByte(s, icons);
    vz::WriteString(s, form.Text("action_url", ""));
    vz::WriteByte(s, form.Bool("always_on_top", false) ? 1 : 0);
    vz::WriteByte(s, form.Bool("full_screen", false) ? 1 : 0);
    vz::WriteByte(s, form.Bool("draggable", false) ? 1 : 0);
    WriteScript(s, form, "on_show", names);
    WriteScript(s, form, "on_close", names);
    WriteScript(s, form, "on_click", names);
    return s.TakeData();
}

vz::Bytes ControlBody(const Entry& c, const ControlType& type, const NameTables& names,
                      const std::string& baseDir) {
    vz::MemoryStream s;
    const int32_t w = type.width, h = type.height;
    switch (type.code) {
        case 2:  // the label keeps its caption before the common block
            c.AllowOnly({"type", "name", "left", "top", "width", "height", "tag", "visible",
                         "cursor", "include_on_submit", "enabled", "show_popup", "caption", "font",
                         "on_click"});
            vz::WriteString(s, c.Text("caption", ""));
            WriteCommon(s, c, w, h);
            WriteFont(s, c);
            WriteScript(s, c, "on_click", names);
            break;
        case 3:
            WriteCommon(s, c, w, h);
            WritePicture(s, c, "picture", baseDir);
            WriteScript(s, c, "on_click", names);
            break;
        case 4:
            WriteCommon(s, c, w, h);
            vz::WriteString(s, c.Text("text", ""));
            vz::WriteByte(s, c.Bool("password", false) ? 1 : 0);
            WriteFont(s, c);
            WriteScript(s, c, "on_change", names);
            break;
        case 5:
            WriteCommon(s, c, w, h);
            vz::WriteString(s, c.Text("caption", "Button"));
            vz::WriteString(s, c.Text("submit_value", ""));
            vz::WriteByte(s, uint8_t(c.Choice("mode", kButtonModes, 0, 2).value_or(0)));
            WriteFont(s, c);
            WriteScript(s, c, "on_click", names);
            break;
        case 6:
        case 8:
            WriteCommon(s, c, w, h);
            WriteStrings(s, c, "items");
            WriteFont(s, c);
            WriteScript(s, c, "on_click", names);
            break;
        case 7:
            WriteCommon(s, c, w, h);
            WriteStrings(s, c, "items");
            vz::WriteString(s, c.Text("caption", ""));
            vz::WriteInt32(s, FormColor(c, "color", kButtonFace));
            WriteFont(s, c);
            WriteScript(s, c, "on_click", names);
            break;
        case 9:
            WriteCommon(s, c, w, h);
            vz::WriteString(s, c.Text("caption", ""));
            vz::WriteString(s, c.Text("checked_value", ""));
            vz::WriteByte(s, c.Bool("checked", false) ? 1 : 0);
            WriteFont(s, c);
            WriteScript(s, c, "on_click", names);
            break;
        case 10:
            WriteCommon(s, c, w, h);
            WriteStrings(s, c, "lines");
            WriteFont(s, c);
            WriteScript(s, c, "on_click", names);
            WriteScript(s, c, "on_change", names);
            break;
        case 11:
            WriteCommon(s, c, w, h);
            WriteHtml(s, c);
            break;
        case 12:
            WriteCommon(s, c, w, h);
            WriteMovie(s, c, baseDir);
            WriteScript(s, c, "on_download_error", names);
            WriteScript(s, c, "on_download_start", names);
            WriteScript(s, c, "on_download_data", names);
            WriteScript(s, c, "on_download_end", names);
            break;
        case 13:
            WriteCommon(s, c, w, h);
            vz::WriteByte(s, uint8_t(c.Int("style", 1, 0, 1)));
            vz::WriteByte(s, uint8_t(c.Int("shape", 0, 0, 6)));
            break;
        case 14:
            WriteCommon(s, c, w, h);
            vz::WriteByte(s, uint8_t(c.Choice("mode", kButtonModes, 0, 2).value_or(0)));
            WritePicture(s, c, "idle_picture", baseDir);
            WritePicture(s, c, "hover_picture", baseDir);
            WritePicture(s, c, "click_picture", baseDir);
            WriteScript(s, c, "on_click", names);
            WriteScript(s, c, "on_change_bitmap", names);
            break;
    }
    return s.TakeData();
}

const char* const kCommonKeys[] = {"type",    "name",      "left",    "top",    "width",
                                   "height",  "tag",       "visible", "cursor", "include_on_submit",
                                   "enabled", "show_popup"};

void AllowControlKeys(const Entry& c, int16_t code) {
    std::map<int16_t, std::vector<const char*>> own = {
        {3, {"picture", "on_click"}},
        {4, {"text", "password", "font", "on_change"}},
        {5, {"caption", "submit_value", "mode", "font", "on_click"}},
        {6, {"items", "font", "on_click"}},
        {7, {"items", "caption", "color", "font", "on_click"}},
        {8, {"items", "font", "on_click"}},
        {9, {"caption", "checked_value", "checked", "font", "on_click"}},
        {10, {"lines", "font", "on_click", "on_change"}},
        {11, {"address", "lines", "path"}},
        {12,
         {"address", "movie", "on_download_error", "on_download_start", "on_download_data",
          "on_download_end"}},
        {13, {"style", "shape"}},
        {14,
         {"mode", "idle_picture", "hover_picture", "click_picture", "on_click",
          "on_change_bitmap"}}};
    if (!own.count(code) || !c.Json().is_object()) return;
    std::vector<const char*> keys(std::begin(kCommonKeys), std::end(kCommonKeys));
    keys.insert(keys.end(), own[code].begin(), own[code].end());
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
    if ((tag & 0xffff) == 1 || (tag & 0xffff) == 0xffff)
        form.Fail("tag", "a form tag whose low 16 bits are 1 or 65535 breaks the form's reading");
    vz::MemoryStream out;
    WriteRecord(out, 1, FormBody(form, names, baseDir));
    std::map<std::string, int> seen;
    if (const ManifestJson* controls = form.Array("controls")) {
        for (size_t i = 0; i < controls->size(); ++i) {
            std::string where = form.PathOf("controls") + "[" + std::to_string(i) + "]";
            const auto& j = (*controls)[i];
            if (j.is_object() && j.contains("name") && j["name"].is_string())
                where += " " + Quoted(j["name"].get<std::string>());
            Entry c(j, where, form.Report());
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
            if (name.empty())
                c.Fail("name", "a control needs a name (scripts find controls by name)");
            else if (seen[Upper(name)]++)
                c.Fail("name", "duplicate control name " + Quoted(name));
            AllowControlKeys(c, type->second.code);
            WriteRecord(out, type->second.code, ControlBody(c, type->second, names, baseDir));
        }
    }
    WriteRecord(out, -1, {});
    return out.TakeData();
}

}  // namespace zpf
