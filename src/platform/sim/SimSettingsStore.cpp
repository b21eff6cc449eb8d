/*
 * Keeps settings in memory in a map indexed by upper-cased, normalised key path, and each key
 * holds its values in a map indexed by upper-cased name. Lookups therefore ignore ASCII case,
 * while the spelling first used is kept for output. Create adds every ancestor along a path, so
 * writing a value also makes its parent keys. The file path constructor fills the map through
 * Load, and each WriteValue, or DeleteValue that removes something, rewrites the whole file
 * through ToJson and Save. Text is converted to and from one code point per byte at the file
 * boundary.
 */
#include "platform/sim/SimSettingsStore.h"

#include "data/Latin1Text.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

namespace vz::sim {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Splits on backslashes and drops empty segments, so "A\\\\B\\" and "A\\B" both give {"A", "B"},
// and an empty or all-backslash path gives no parts.
std::vector<std::string> SplitPath(const std::string& keyPath) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : keyPath) {
        if (c == '\\') {
            if (!part.empty()) parts.push_back(std::move(part));
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// Rejoins the first count parts with single backslashes; a count of 0 gives the empty string, the
// root key's path.
std::string JoinPath(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out.push_back('\\');
        out += parts[i];
    }
    return out;
}

// Only ASCII a-z are changed; bytes from 0x80 up stay as they are, so accented Latin-1 letters
// keep their case in keys.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// 8-bit text to a JSON string of the code points U+0000-U+00FF, and back.
std::string BytesToUtf8(const std::string& bytes) { return Latin1ToUtf8(bytes); }

// Takes bytes below 0x80 as they are and two-byte sequences whose lead is 0xC0-0xC3, which covers
// values up to 0xFF; any other byte, or a lead at the very end, throws.
std::string Utf8ToBytes(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if ((c & 0xe0) == 0xc0 && c <= 0xc3 && i + 1 < utf8.size()) {
            // The lead's low two bits become the top bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            out.push_back(static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3f)));
        } else {
            throw ESettingsError("settings text holds a character beyond U+00FF");
        }
    }
    return out;
}

}  // namespace

// Load throws ESettingsError out of the constructor for an unreadable or malformed file, so no
// store is made from it.
SimSettingsStore::SimSettingsStore(std::string path) : path_(std::move(path)) {
    Load();
}

// Normalises the path as Create does, so "software\\\\x\\" finds the key created as "SOFTWARE\\X".
SimSettingsStore::Key* SimSettingsStore::Find(const std::string& keyPath) {
    std::vector<std::string> parts = SplitPath(keyPath);
    auto it = keys_.find(Upper(JoinPath(parts, parts.size())));
    return it == keys_.end() ? nullptr : &it->second;
}

SimSettingsStore::Key& SimSettingsStore::Create(const std::string& keyPath) {
    std::vector<std::string> parts = SplitPath(keyPath);
    Key* key = nullptr;
    // n runs from 0 to parts.size() inclusive, so "A\\B" creates "", "A" and "A\\B", and the
    // deepest key is returned.
    for (size_t n = 0; n <= parts.size(); ++n) {
        std::string path = JoinPath(parts, n);
        auto [it, added] = keys_.try_emplace(Upper(path));
        // Only a newly added key records its spelling; later calls with other case keep the first.
        if (added) it->second.path = path;
        key = &it->second;
    }
    return *key;
}

bool SimSettingsStore::KeyExists(const std::string& keyPath) {
    // A path with no parts names the root, which counts as existing even before Create has made
    // it.
    return SplitPath(keyPath).empty() || Find(keyPath) != nullptr;
}

std::optional<SettingValue> SimSettingsStore::ReadValue(const std::string& keyPath,
                                                        const std::string& name) {
    Key* key = Find(keyPath);
    if (!key) return std::nullopt;
    auto it = key->values.find(Upper(name));
    if (it == key->values.end()) return std::nullopt;
    return it->second.value;
}

void SimSettingsStore::WriteValue(const std::string& keyPath, const std::string& name,
                                  const SettingValue& value) {
    Key& key = Create(keyPath);
    // try_emplace keeps the first spelling of the name, while the value is replaced on every
    // write.
    auto [it, added] = key.values.try_emplace(Upper(name));
    if (added) it->second.name = name;
    it->second.value = value;
    // Save runs on every write, and if it throws, the new value stays in memory.
    Save();
}

bool SimSettingsStore::DeleteValue(const std::string& keyPath, const std::string& name) {
    Key* key = Find(keyPath);
    // Without the key, the result is true only for the root path; with the key, it is true whether
    // or not the value existed.
    if (!key) return KeyExists(keyPath);
    // The file is rewritten only when a value was actually removed.
    if (key->values.erase(Upper(name))) Save();
    return true;
}

std::string SimSettingsStore::ToJson() const {
    Json root = Json::object();
    for (const auto& [upper, key] : keys_) {
        // Create always adds the root key, so it is left out unless it holds values; other empty
        // keys are written, so they survive a reload.
        if (key.path.empty() && key.values.empty()) continue;
        Json values = Json::object();
        for (const auto& [upperName, v] : key.values) {
            if (const auto* text = std::get_if<std::string>(&v.value))
                values[BytesToUtf8(v.name)] = BytesToUtf8(*text);
            else
                values[BytesToUtf8(v.name)] = std::get<int32_t>(v.value);
        }
        root[BytesToUtf8(key.path)] = std::move(values);
    }
    // Keys come out in the map's order of upper-cased paths, not creation order.
    return root.dump(2) + "\n";
}

void SimSettingsStore::Load() {
    std::error_code ec;
    // A missing file, or an error while checking for it, leaves the store empty without an error.
    if (!fs::exists(path_, ec)) return;
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) throw ESettingsError("cannot read settings file " + path_);
    Json root;
    try {
        root = Json::parse(text.str());
    } catch (const std::exception& e) {
        throw ESettingsError("settings file " + path_ + " is not valid JSON: " + e.what());
    }
    if (!root.is_object()) throw ESettingsError("settings file " + path_ + " must hold an object");
    for (const auto& [path, values] : root.items()) {
        if (!values.is_object())
            throw ESettingsError("settings key " + path + " must map to an object of values");
        // Keys read from the file go through Create too, so their ancestors exist after loading.
        Key& key = Create(Utf8ToBytes(path));
        for (const auto& [name, value] : values.items()) {
            SettingValue v;
            if (value.is_string()) {
                v = Utf8ToBytes(value.get<std::string>());
            } else if (value.is_number_integer() &&
                       value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                       value.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
                v = static_cast<int32_t>(value.get<int64_t>());
            } else {
                // Floats, booleans, nulls, arrays, objects and integers outside
                // -2147483648..2147483647 all end here, and one bad value fails the whole load.
                throw ESettingsError("settings value " + path + "\\" + name +
                                     " must be a text or a 32-bit integer");
            }
            std::string byteName = Utf8ToBytes(name);
            // A later name that differs from an earlier one only in case overwrites it and its
            // spelling here, unlike WriteValue.
            key.values[Upper(byteName)] = Value{byteName, std::move(v)};
        }
    }
}

void SimSettingsStore::Save() const {
    // An in-memory store has an empty path, so it never touches the disk.
    if (path_.empty()) return;
    // Written beside the file and renamed over it, so a failed write never
    // leaves half a settings file behind.
    std::string temp = path_ + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << ToJson();
        if (!out.flush()) throw ESettingsError("cannot write settings file " + path_);
    }
    std::error_code ec;
    // When rename fails, the temporary file is removed and the old settings file stays as it was.
    fs::rename(temp, path_, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw ESettingsError("cannot write settings file " + path_);
    }
}

}  // namespace vz::sim
