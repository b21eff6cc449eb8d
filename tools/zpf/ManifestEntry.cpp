/*
 * Turns manifest JSON into checked package values. An Entry wraps one JSON object together with
 * its report path and a shared Problems list. Each getter either returns a value or records a
 * problem at "path.key" and hands back nullopt, a fallback, nullptr or -1, so callers can keep
 * going and collect several problems in one pass. Texts are narrowed from UTF-8 to 8-bit
 * characters, and names resolve through upper-cased tables. Files are found relative to the
 * manifest's folder, checked for kind and size, then read; EncodeBitmapFile turns a decoded
 * picture into a 24-bit bitmap file.
 */
#include "ManifestEntry.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace zpf {

namespace {

// Describes a value's kind in words for messages; integers are tested before the general number
// check, so 3 reads as an integer and 3.5 as a fractional number.
std::string TypeName(const ManifestJson& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "true/false";
    if (j.is_number_integer() || j.is_number_unsigned()) return "an integer";
    if (j.is_number()) return "a fractional number";
    if (j.is_string()) return "a text";
    if (j.is_array()) return "a list";
    return "an object";
}

// Joins the names with ", " in the map's sorted key order, for listing accepted names in a
// message; the values are ignored.
std::string KeyList(const std::map<std::string, int64_t>& names) {
    std::string out;
    for (const auto& [name, value] : names) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

}  // namespace

// Decodes one character at a time and keeps only code points 1 to 255, one byte each: "é" (C3 A9)
// gives (0x03 << 6) | 0x29 = 0xE9. A lead byte 0xE0 or above, a stray byte 0x80 to 0xBF, or a
// two-byte lead at the very end is marked as 0x100, so it is reported. The first bad character
// stops the conversion, so one text yields at most one problem.
std::optional<std::string> ToPackageText(const std::string& utf8, const std::string& where,
                                         Problems& problems) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        uint32_t cp = c;
        size_t len = 1;
        if (c >= 0xc0 && c < 0xe0 && i + 1 < utf8.size()) {
            cp = uint32_t(c & 0x1f) << 6 | (uint8_t(utf8[i + 1]) & 0x3f);
            len = 2;
        } else if (c >= 0x80) {
            // Three- and four-byte sequences are all beyond U+00FF.
            len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 1;
            cp = 0x100;
        }
        // A zero byte, or a two-byte form such as C0 80 that decodes to 0, is reported as U+0000.
        if (cp == 0 || cp > 0xff) {
            problems.Add(where, cp == 0 ? "a text cannot contain the character U+0000"
                                        : "the text holds a character beyond U+00FF; package "
                                          "texts are 8-bit");
            return std::nullopt;
        }
        out.push_back(static_cast<char>(cp));
        i += len;
    }
    return out;
}

// Works byte by byte; the unsigned char cast keeps bytes above 0x7F from reaching std::toupper as
// negative values. Used to make name lookups and extension checks case-insensitive.
std::string Upper(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Quotes the text as it is, with no escaping, for messages.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Reports at the entry's own path rather than a key path, because the whole value has the wrong
// kind.
bool Entry::IsObject() const {
    if (json_.is_object()) return true;
    problems_.Add(where_, "expected an object, got " + TypeName(json_));
    return false;
}

// Each unknown key is reported at its own path with the full allowed list. A non-object is skipped
// here, since IsObject is what reports it.
void Entry::AllowOnly(std::initializer_list<const char*> keys) const {
    if (!json_.is_object()) return;
    for (const auto& item : json_.items()) {
        const std::string& key = item.key();
        if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return key == k; }) !=
            keys.end())
            continue;
        std::string known;
        for (const char* k : keys) known += known.empty() ? k : std::string(", ") + k;
        problems_.Add(PathOf(key), "unknown field (expected one of: " + known + ")");
    }
}

// An absent key is reported only when required; a wrong kind or out-of-range value is always
// reported, and every failure gives nullopt. The unsigned check runs before get<int64_t>, so
// 18446744073709551615 is reported as out of range instead of being read back as negative. Both
// bounds are inclusive.
std::optional<int64_t> Entry::MaybeInt(const char* key, int64_t min, int64_t max,
                                       bool required) const {
    if (!Has(key)) {
        if (required)
            Fail(key, "missing (expected an integer from " + std::to_string(min) + " to " +
                          std::to_string(max) + ")");
        return std::nullopt;
    }
    const auto& v = json_.at(key);
    if (!v.is_number_integer() && !v.is_number_unsigned()) {
        Fail(key, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max) +
                      ", got " + TypeName(v));
        return std::nullopt;
    }
    if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT64_MAX)) {
        Fail(key, "out of range");
        return std::nullopt;
    }
    int64_t n = v.get<int64_t>();
    if (n < min || n > max) {
        Fail(key, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max) +
                      ", got " + std::to_string(n));
        return std::nullopt;
    }
    return n;
}

// A present value must be a JSON string and then passes through ToPackageText, whose problems are
// filed under this key's path.
std::optional<std::string> Entry::MaybeText(const char* key, bool required) const {
    if (!Has(key)) {
        if (required) Fail(key, "missing (expected a text)");
        return std::nullopt;
    }
    const auto& v = json_.at(key);
    if (!v.is_string()) {
        Fail(key, "expected a text, got " + TypeName(v));
        return std::nullopt;
    }
    return ToPackageText(v.get<std::string>(), PathOf(key), problems_);
}

// Absence is not a problem; a present non-boolean is reported and the fallback used.
bool Entry::Bool(const char* key, bool fallback) const {
    if (!Has(key)) return fallback;
    const auto& v = json_.at(key);
    if (!v.is_boolean()) {
        Fail(key, "expected true or false, got " + TypeName(v));
        return fallback;
    }
    return v.get<bool>();
}

// The pointer refers into the entry's JSON and is valid only while that JSON lives.
const ManifestJson* Entry::Array(const char* key, bool required) const {
    if (!Has(key)) {
        if (required) Fail(key, "missing (expected a list)");
        return nullptr;
    }
    const auto& v = json_.at(key);
    if (!v.is_array()) {
        Fail(key, "expected a list, got " + TypeName(v));
        return nullptr;
    }
    return &v;
}

// Accepts an integer 0 to 0xFFFFFF as it is, or "#" plus exactly six hex digits in either case:
// "#FF8000" gives 0xFF8000. Anything else present, such as "#f80" or -1, is reported; absence
// gives nullopt silently.
std::optional<uint32_t> Entry::Color(const char* key) const {
    if (!Has(key)) return std::nullopt;
    const auto& v = json_.at(key);
    if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= 0xffffff)
        return uint32_t(v.get<int64_t>());
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (s.size() == 7 && s[0] == '#' &&
            std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(uint8_t(c)); }))
            return uint32_t(std::stoul(s.substr(1), nullptr, 16));
    }
    Fail(key, "expected a colour \"#rrggbb\"");
    return std::nullopt;
}

// A string must match a table name exactly, case included. An integer goes to MaybeInt for the
// range check, and any other kind is reported with the accepted names. Absence gives nullopt
// silently.
std::optional<int64_t> Entry::Choice(const char* key, const std::map<std::string, int64_t>& names,
                                     int64_t min, int64_t max) const {
    if (!Has(key)) return std::nullopt;
    const auto& v = json_.at(key);
    if (v.is_string()) {
        auto it = names.find(v.get<std::string>());
        if (it != names.end()) return it->second;
        Fail(key, "unknown name " + Quoted(v.get<std::string>()) +
                      " (expected one of: " + KeyList(names) + ", or an integer from " +
                      std::to_string(min) + " to " + std::to_string(max) + ")");
        return std::nullopt;
    }
    if (v.is_number_integer() || v.is_number_unsigned()) return MaybeInt(key, min, max, true);
    Fail(key, "expected one of: " + KeyList(names) + ", or an integer from " + std::to_string(min) +
                  " to " + std::to_string(max));
    return std::nullopt;
}

// The name is upper-cased before lookup, so the table keys must be upper case: "intro" finds
// "INTRO". An empty table adds a note that the manifest defines none of that kind.
std::optional<int32_t> Resolve(const Entry& entry, const char* key, const std::string& name,
                               const std::map<std::string, int32_t>& table, const char* what) {
    auto it = table.find(Upper(name));
    if (it != table.end()) return it->second;
    std::string message = std::string("unknown ") + what + " " + Quoted(name);
    if (table.empty()) {
        message += std::string(" (the manifest has no ") + what + "s)";
    }
    entry.Fail(key, message);
    return std::nullopt;
}

// Absent or JSON null both mean no script and give -1 silently. A non-text value or an unknown
// name is reported and also gives -1.
int32_t ScriptRef(const Entry& entry, const char* key, const NameTables& names) {
    if (!entry.Has(key) || entry.Json().at(key).is_null()) return -1;
    auto name = entry.MaybeText(key, true);
    if (!name) return -1;
    return Resolve(entry, key, *name, names.scripts, "script").value_or(-1);
}

// Absolute paths, and every path when no base folder is given, are used unchanged.
std::string JoinPath(const std::string& baseDir, const std::string& file) {
    std::filesystem::path p(file);
    if (p.is_absolute() || baseDir.empty()) return file;
    return (std::filesystem::path(baseDir) / p).string();
}

// Only a path that exists but is not a regular file is refused here. When the status cannot be
// read or the path is missing, ReadPng is still called, and any EPngError it throws is reported
// under the key.
std::optional<RgbaImage> ReadManifestPng(const Entry& entry, const char* key,
                                         const std::string& baseDir) {
    auto file = entry.MaybeText(key, true);
    if (!file) return std::nullopt;
    // Reading a FIFO or a device would block or never end.
    std::error_code ec;
    auto status = std::filesystem::status(JoinPath(baseDir, *file), ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        entry.Fail(key, "cannot read PNG " + Quoted(*file) + ": not a regular file");
        return std::nullopt;
    }
    try {
        return ReadPng(JoinPath(baseDir, *file));
    } catch (const EPngError& e) {
        entry.Fail(key, "cannot read PNG " + Quoted(*file) + ": " + e.what());
        return std::nullopt;
    }
}

// The key only sets where problems are filed; the file to read is passed separately. Existence,
// kind and size are checked first, so each case gets its own message, and a standard exception
// from the read is reported rather than passed on.
std::optional<vz::Bytes> ReadManifestFile(const Entry& entry, const char* key,
                                          const std::string& baseDir, const std::string& file) {
    // Sizes are stored as int32; well below that a file is surely a mistake.
    constexpr uintmax_t kMaxFileSize = uintmax_t(1) << 30;
    std::string path = JoinPath(baseDir, file);
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        entry.Fail(key, "cannot read " + Quoted(file) + ": no such file");
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        entry.Fail(key, "cannot read " + Quoted(file) + ": not a regular file");
        return std::nullopt;
    }
    // The limit is 1 << 30 = 1073741824 bytes; a zero-byte file is refused as empty.
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > kMaxFileSize) {
        entry.Fail(key, Quoted(file) + (size == 0 ? " is empty" : " is larger than 1 GiB"));
        return std::nullopt;
    }
    try {
        return vz::ReadWholeFile(path);
    } catch (const std::exception& ex) {
        entry.Fail(key, "cannot read " + Quoted(file) + ": " + ex.what());
        return std::nullopt;
    }
}

// Writes a 14-byte file header and a 40-byte info header (54 bytes, the pixel offset), then the
// rows, bottom row first, at three bytes per pixel, each row padded to a multiple of four. For
// width 5 a row is (15 + 3) & ~3 = 16 bytes, so a 5×2 picture has 32 pixel bytes and a file size
// of 86.
vz::Bytes EncodeBitmapFile(const RgbaImage& image) {
    const uint32_t rowBytes = (image.width * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * image.height;
    vz::MemoryStream s;
    vz::WriteByte(s, 'B');
    vz::WriteByte(s, 'M');
    vz::WriteInt32(s, int32_t(54 + pixelBytes));
    vz::WriteInt32(s, 0);
    vz::WriteInt32(s, 54);
    vz::WriteInt32(s, 40);
    vz::WriteInt32(s, int32_t(image.width));
    vz::WriteInt32(s, int32_t(image.height));  // positive: bottom-up rows
    // One plane at 24 bits per pixel.
    vz::WriteInt16(s, 1);
    vz::WriteInt16(s, 24);
    // Compression, image size, both resolutions and both palette counts are all zero.
    for (int i = 0; i < 6; ++i) vz::WriteInt32(s, 0);
    // The padding bytes at each row end stay zero, because only the first width * 3 bytes are
    // overwritten.
    std::vector<uint8_t> row(rowBytes, 0);
    for (uint32_t y = image.height; y-- > 0;) {
        for (uint32_t x = 0; x < image.width; ++x) {
            // The low three bytes of each pixel value are written low byte first; the top byte is
            // dropped.
            uint32_t c = image.At(x, y);
            row[x * 3 + 0] = uint8_t(c);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c >> 16);
        }
        s.Write(row.data(), row.size());
    }
    return s.TakeData();
}

}  // namespace zpf
