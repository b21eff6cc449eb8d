/*
 * Resolves a Windows-style name to an existing regular file by walking it one part at a time. The
 * name is split on both kinds of slash, with empty parts dropped. Each part is looked up by
 * FindEntry in the folder reached so far, first as written and then by a case-insensitive scan. A
 * leading separator starts the walk at the root, otherwise at the current folder, and any part not
 * found ends the walk with none.
 */
#include "script/FileLookup.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace vz {

namespace fs = std::filesystem;

namespace {

// Only ASCII letters are folded, so other letters must match exactly; strings of different length
// never match.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The entry of folder named `part`, as written or else ignoring case (the
// first in name order, so the answer does not depend on directory order).
std::optional<fs::path> FindEntry(const fs::path& folder, const std::string& part) {
    std::error_code ec;
    fs::path direct = folder / part;
    if (fs::exists(direct, ec)) return direct;
    // A "." or ".." that does not exist as written gets no scan, since a directory listing does
    // not hold those entries.
    if (part == "." || part == "..") return std::nullopt;
    std::optional<fs::path> best;
    // An empty folder (the first part of a relative walk) is listed as "." while results keep the
    // relative form through folder / name; an error opening or reading the folder ends the scan
    // with what was found so far.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!SameIgnoringCase(name, part)) continue;
        // Of several case variants the byte-wise smallest name wins: "README" beats "Readme", as
        // 'E' sorts before 'e'.
        if (!best || name < best->filename().string()) best = folder / name;
    }
    return best;
}

}  // namespace

std::optional<std::string> FindExistingFile(const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::vector<std::string> parts;
    std::string current;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!current.empty()) parts.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) parts.push_back(std::move(current));
    if (parts.empty()) return std::nullopt;

    // Example: "\data\x.txt" gives parts "data" and "x.txt" walked from "/", while "data//x.txt"
    // gives the same parts walked from the current folder.
    fs::path path = (name[0] == '\\' || name[0] == '/') ? fs::path("/") : fs::path();
    for (const std::string& part : parts) {
        auto entry = FindEntry(path, part);
        if (!entry) return std::nullopt;
        path = *entry;
    }
    std::error_code ec;
    // A name that leads to a folder, or a status error, gives none.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    return path.string();
}

}  // namespace vz
