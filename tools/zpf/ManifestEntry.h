#pragma once
// Internal helpers of the manifest compiler: a checked view of one JSON
// object that reports every bad or unknown field with its path, and the name
// tables references are resolved against.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Manifest.h"

namespace zpf {

using ManifestJson = nlohmann::ordered_json;

class Problems {
public:
    void Add(const std::string& where, const std::string& message) {
        list_.push_back({where, message});
    }
    bool Empty() const { return list_.empty(); }
    size_t Count() const { return list_.size(); }
    std::vector<ManifestProblem>& List() { return list_; }

private:
    std::vector<ManifestProblem> list_;
};

// Package texts are 8-bit: a manifest text (UTF-8) must consist of characters
// U+0001 to U+00FF. Returns nullopt (and reports) otherwise.
std::optional<std::string> ToPackageText(const std::string& utf8, const std::string& where,
                                         Problems& problems);
std::string Upper(const std::string& text);
std::string Quoted(const std::string& text);

class Entry {
public:
    Entry(const ManifestJson& json, std::string where, Problems& problems)
        : json_(json), where_(std::move(where)), problems_(problems) {}

    const ManifestJson& Json() const { return json_; }
    const std::string& Where() const { return where_; }
    Problems& Report() const { return problems_; }
    std::string PathOf(const std::string& key) const {
        return where_.empty() ? key : where_ + "." + key;
    }
    void Fail(const std::string& key, const std::string& message) const {
        problems_.Add(key.empty() ? where_ : PathOf(key), message);
    }

    // False (and reported) when the entry is not a JSON object.
    bool IsObject() const;
    // Reports every key not in the list.
    void AllowOnly(std::initializer_list<const char*> keys) const;
    bool Has(const char* key) const { return json_.is_object() && json_.contains(key); }

    std::optional<int64_t> MaybeInt(const char* key, int64_t min, int64_t max, bool required) const;
    int64_t Int(const char* key, int64_t fallback, int64_t min, int64_t max) const {
        return MaybeInt(key, min, max, false).value_or(fallback);
    }
    std::optional<std::string> MaybeText(const char* key, bool required) const;
    std::string Text(const char* key, const std::string& fallback) const {
        return MaybeText(key, false).value_or(fallback);
    }
    bool Bool(const char* key, bool fallback) const;
    // nullptr when absent; reported when present but not an array.
    const ManifestJson* Array(const char* key, bool required = false) const;
    // A colour "#rrggbb" (or an integer 0xRRGGBB); returned as 0xRRGGBB.
    std::optional<uint32_t> Color(const char* key) const;
    // A name from a table, or an integer in range.
    std::optional<int64_t> Choice(const char* key, const std::map<std::string, int64_t>& names,
                                  int64_t min, int64_t max) const;

private:
    const ManifestJson& json_;
    std::string where_;
    Problems& problems_;
};

// Names the manifest's references resolve against (keys upper case).
struct NameTables {
    std::map<std::string, int32_t> scripts;     // -> id
    std::map<std::string, int32_t> animations;  // -> position
    std::map<std::string, int32_t> sounds;      // -> position
    std::map<std::string, int32_t> variables;   // -> id (package and built-in)
    std::map<std::string, int32_t> forms;       // -> id
    std::map<std::string, int32_t> playlists;   // -> position
};

// Looks a name up in one table; reports "unknown <what>" with the known names.
std::optional<int32_t> Resolve(const Entry& entry, const char* key, const std::string& name,
                               const std::map<std::string, int32_t>& table, const char* what);

// Script references (a script name, or null for none): the id or -1.
int32_t ScriptRef(const Entry& entry, const char* key, const NameTables& names);

// Compiles an action list; used by scripts and menu entries.
vz::TZPFActionList CompileActions(const Entry& owner, const char* key, const NameTables& names);

// Compiles one custom form's definition stream (form record, controls, end).
vz::Bytes CompileFormDefinition(const Entry& form, const NameTables& names,
                                const std::string& baseDir);

// Reads a PNG named by a manifest field, relative to the manifest's folder.
std::optional<RgbaImage> ReadManifestPng(const Entry& entry, const char* key,
                                         const std::string& baseDir);
// Reads a whole file named by a manifest field (sounds, pictures, movies). It
// must be a regular, non-empty file a package can hold; reports otherwise.
std::optional<vz::Bytes> ReadManifestFile(const Entry& entry, const char* key,
                                          const std::string& baseDir, const std::string& file);
// The picture as a 24-bit Windows bitmap file (alpha dropped).
vz::Bytes EncodeBitmapFile(const RgbaImage& image);
std::string JoinPath(const std::string& baseDir, const std::string& file);

}  // namespace zpf
