// Folder macros and file look-up of ScriptTexts.
#include <string>
#include <vector>

#include "script/FileLookup.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Compares pattern with s from position at, ASCII letters folded; false when the pattern would run
// past the end of s.
bool MatchesAt(const std::string& s, size_t at, const std::string& pattern) {
    if (at + pattern.size() > s.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (Upper(s[at + i]) != Upper(pattern[i])) return false;
    }
    return true;
}

// Every occurrence, ignoring case, left to right; replaced text is not
// searched again.
std::string ReplaceAllIgnoringCase(const std::string& s, const std::string& pattern,
                                   const std::string& replacement) {
    // Example: "{Temp}\{TEMP}" with "{temp}" and replacement "/tmp" gives "/tmp\/tmp"; text not
    // matched is copied one character at a time.
    std::string out;
    size_t i = 0;
    while (i < s.size()) {
        if (MatchesAt(s, i, pattern)) {
            out += replacement;
            i += pattern.size();
        } else {
            out.push_back(s[i++]);
        }
    }
    return out;
}

std::string WithoutTrailingSeparator(std::string folder) {
    // At least one character is kept, so a root "/" stays "/".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) {
        folder.pop_back();
    }
    return folder;
}

}  // namespace

std::string ScriptTexts::ProgramFolder() const {
    if (!sources_.folders) return {};
    std::string exe = sources_.folders->ExecutablePath();
    size_t slash = exe.find_last_of("/\\");
    // The executable's folder without its final separator; empty when the path has no folder part
    // or no folders source is set.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

std::string ScriptTexts::ExpandPathMacros(const std::string& text) const {
    std::string documents = sources_.folders ? sources_.folders->DocumentsFolder() : "";
    std::string temp = sources_.folders ? sources_.folders->TempFolder() : "";
    // packageDir is cut by one character, its closing separator; with no package folder, {currdir}
    // is the program folder.
    std::string current = sources_.packageDir.empty()
                              ? ProgramFolder()
                              : sources_.packageDir.substr(0, sources_.packageDir.size() - 1);
    // {mydocument} gets the documents folder as given, while {temp} is stripped of trailing
    // separators first.
    std::string s = ReplaceAllIgnoringCase(text, "{mydocument}", documents);
    s = ReplaceAllIgnoringCase(s, "{temp}", WithoutTrailingSeparator(temp));
    return ReplaceAllIgnoringCase(s, "{currdir}", current);
}

std::string ScriptTexts::ResolveFile(const std::string& text) const {
    std::string x = ExpandPathMacros(text);
    if (x.empty()) return {};
    // Candidates in order: the expanded text itself, then relative to the package, program,
    // documents and temp folders; the first one FindExistingFile resolves wins. Because
    // FindExistingFile treats "\" as a separator, joining with "\" works on any file system.
    std::vector<std::string> candidates{x};
    if (!sources_.packageDir.empty()) candidates.push_back(sources_.packageDir + x);
    if (sources_.folders) {
        // A folder the platform cannot name is skipped rather than read as
        // the root folder.
        for (const std::string& folder : {ProgramFolder(), sources_.folders->DocumentsFolder(),
                                          sources_.folders->TempFolder()}) {
            if (!folder.empty()) candidates.push_back(folder + "\\" + x);
        }
    }
    for (const std::string& candidate : candidates) {
        if (auto found = FindExistingFile(candidate)) return *found;
    }
    return {};
}

}  // namespace vz
