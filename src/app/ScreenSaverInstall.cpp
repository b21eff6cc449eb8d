/*
 * Registers the program as the user's screen saver by trying three places in turn: the settings
 * store's two existing values, then the saver daemon through the shell, and finally opening the
 * desktop's saver settings. The daemon's config text is rewritten line by line. Its "programs:"
 * value, which may span several lines continued by backslashes, is joined and then split into
 * entries at the escaped newline. The code looks for an entry that already runs the command and
 * adds one when none is found. Then "mode:" and "selected:" are replaced or appended so that this
 * entry is the one saver.
 */
#include "app/ScreenSaverInstall.h"

#include <vector>

namespace vz {

namespace {

constexpr const char* kProgramsKey = "programs:";
constexpr const char* kModeKey = "mode:";
constexpr const char* kSelectedKey = "selected:";
// The daemon's list separates its entries by this escape inside the value.
constexpr const char* kEntrySeparator = "\\n";

constexpr const char* kValueName = "SCRNSAVE.EXE";

// Writes the value only where it already exists; store failures count as
// "not written", never as an error of their own.
bool ReplaceExisting(ISettingsStore& store, const std::string& key, const std::string& path) {
    // Reading first means a store without the value is left untouched, and the caller goes on to
    // the next place.
    try {
        if (!store.ReadValue(key, kValueName)) return false;
        store.WriteValue(key, kValueName, path);
        return true;
    } catch (const ESettingsError&) {
        return false;
    }
}

// Empty text gives no lines, and a final newline adds no empty last line; "a\n\nb" still keeps the
// empty middle line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A line continues on the next when it ends in an unescaped backslash.
bool Continues(const std::string& line) {
    size_t n = 0;
    // Trailing backslashes are counted: two are an escaped backslash and do not continue the line,
    // while three do.
    for (size_t i = line.size(); i > 0 && line[i - 1] == '\\'; --i) ++n;
    return n % 2 == 1;
}

bool IsBlank(const std::string& s) {
    return s.find_first_not_of(" \t\r") == std::string::npos;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Replaces the single-line setting key, or appends it.
void SetValue(std::vector<std::string>& lines, const char* key, const std::string& value) {
    // Only the first line that begins with the key is replaced; the key and its value are
    // separated by two tabs.
    std::string line = std::string(key) + "\t\t" + value;
    for (std::string& l : lines)
        if (StartsWith(l, key)) {
            l = line;
            return;
        }
    lines.push_back(line);
}

}  // namespace

// Each single quote closes the quoted run, adds an escaped quote and reopens the run, so it's
// becomes 'it'\''s'.
std::string ShellQuoted(const std::string& path) {
    std::string out = "'";
    for (char c : path) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string WithXScreenSaverMode(const std::string& config, const std::string& name,
                                 const std::string& command) {
    std::vector<std::string> lines = SplitLines(config);
    // The resource reader turns a doubled backslash into one.
    std::string escaped;
    // Each backslash in the command is doubled so the daemon reads it back as one.
    for (char c : command) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    // An entry is two spaces, the quoted name, two spaces, the command and a trailing space; the
    // separator is added where the entry is placed.
    std::string entry = "  \"" + name + "\"  " + escaped + " ";

    size_t first = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (StartsWith(lines[i], kProgramsKey)) {
            first = i;
            break;
        }
    int32_t selected = 0;
    // With no list in the file, a continued key line and this entry alone are appended, and
    // selected stays 0.
    if (first == lines.size()) {
        lines.push_back(std::string(kProgramsKey) + "\t\t\\");
        lines.push_back(entry + kEntrySeparator);
    } else {
        size_t last = first;
        while (last + 1 < lines.size() && Continues(lines[last])) ++last;
        // The list as one value: its lines joined without their continuation marks.
        std::string value;
        for (size_t i = first; i <= last; ++i) {
            std::string part = lines[i];
            if (Continues(part)) part.pop_back();
            // Only the first line carries the key, which is cut off so the value starts with the
            // list itself.
            value += i == first ? part.substr(std::string(kProgramsKey).size()) : part;
        }
        std::vector<std::string> entries;
        // at jumps over the two-character separator; pieces that are blank, such as those between
        // two separators or at the end, are dropped, so entry positions count only real entries.
        for (size_t at = 0; at <= value.size();) {
            size_t end = value.find(kEntrySeparator, at);
            if (end == std::string::npos) end = value.size();
            std::string e = value.substr(at, end - at);
            if (!IsBlank(e)) entries.push_back(e);
            at = end + 2;
        }
        int32_t found = -1;
        for (size_t i = 0; i < entries.size() && found < 0; ++i) {
            const std::string& e = entries[i];
            // The command must end the entry or be followed by a blank: for /x/saver, an entry
            // running /x/saver2 is not a match, but /x/saver -root is.
            size_t at = e.find(escaped);
            // Only a whole word of the entry: not a longer path beginning alike.
            bool ends = at != std::string::npos &&
                        (at + escaped.size() == e.size() ||
                         e.find_first_of(" \t", at + escaped.size()) == at + escaped.size());
            if (ends) found = int32_t(i);
        }
        // An entry that already runs the command is selected by its place, and nothing is added.
        if (found >= 0) {
            selected = found;
        } else {
            // The new entry goes after all existing ones, so its place equals their count.
            selected = int32_t(entries.size());
            std::string& tail = lines[last];
            // The continuation mark is taken off so the separator and a fresh backslash land at
            // the real end of the line.
            if (Continues(tail)) tail.pop_back();
            size_t end = tail.find_last_not_of(" \t\r");
            // separated is true when the last non-blank characters are already the escaped
            // newline.
            bool separated = end != std::string::npos && end >= 1 &&
                             tail.compare(end - 1, 2, kEntrySeparator) == 0;
            // A key line with nothing listed is rewritten as the bare key and tabs, so the new
            // entry becomes the list's only item.
            if (entries.empty() && last == first)
                tail = std::string(kProgramsKey) + "\t\t";
            else if (!separated)
                tail += kEntrySeparator;
            tail += "\\";
            // The new line ends in a separator and no backslash, so it becomes the list's last
            // line.
            lines.insert(lines.begin() + std::ptrdiff_t(last) + 1, entry + kEntrySeparator);
        }
    }
    SetValue(lines, kModeKey, "one");
    SetValue(lines, kSelectedKey, std::to_string(selected));
    std::string out;
    // Every line is given a newline, so the result ends with one even when the input did not.
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

int32_t SetDefaultScreenSaver(const Platform& platform, const std::string& path) {
    if (platform.settings) {
        // The first place that is written ends the search with 0; the settings-store places are
        // tried only when a store exists.
        if (ReplaceExisting(*platform.settings, "Control Panel\\Desktop", path)) return 0;
        if (ReplaceExisting(*platform.settings, "system.ini\\boot", path)) return 0;
    }
    if (platform.shell && platform.shell->AddSaverDaemonMode(path)) return 0;
    // The user chooses in the desktop's settings; still a failure here.
    if (platform.shell) platform.shell->OpenScreenSaverSettings(path);
    return -1;
}

}  // namespace vz
