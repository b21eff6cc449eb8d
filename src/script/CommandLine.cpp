/*
 * SplitCommandLine turns a Windows-style parameter text into arguments in one pass, and
 * OpenThroughShell uses it when a target is a program file to start directly rather than open.
 */
#include "script/CommandLine.h"

#include <filesystem>
#include <system_error>

#include "data/LinkText.h"

namespace vz {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Any exec bit counts, not only the user's; status follows symbolic links.
bool IsProgramFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (ec || !fs::is_regular_file(st)) return false;
    constexpr fs::perms kAnyExec =
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    return (st.permissions() & kAnyExec) != fs::perms::none;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& text) {
    std::vector<std::string> args;
    size_t i = 0;
    const size_t n = text.size();
    while (true) {
        while (i < n && IsBlank(text[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n) {
            char c = text[i];
            if (c == '\\') {
                // Counts the whole backslash run first, since its meaning depends on what follows;
                // a\\\"b gives a run of 3 before a quote, so one backslash plus a literal quote:
                // a\"b.
                size_t run = 0;
                while (i < n && text[i] == '\\') ++run, ++i;
                if (i < n && text[i] == '"') {
                    arg.append(run / 2, '\\');
                    if (run % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                    // An even run leaves the quote to the code below.
                } else {
                    arg.append(run, '\\');
                }
            } else if (c == '"') {
                // Inside a quoted part, "a""b" gives a"b and the part stays open.
                if (quoted && i + 1 < n && text[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else if (!quoted && IsBlank(c)) {
                break;
            } else {
                arg += c;
                ++i;
            }
        }
        // Pushed even when empty, so "" alone yields one empty argument.
        args.push_back(std::move(arg));
    }
    return args;
}

void OpenThroughShell(IShell& shell, const std::string& target, const std::string& params) {
    if (target.empty()) return;
    if (!IsLinkText(target)) {
        std::string path = target;
        // Only the file test and Run use slashes; Open gets target as given.
        for (char& c : path)
            if (c == '\\') c = '/';
        if (IsProgramFile(path)) {
            shell.Run(path, SplitCommandLine(params));
            return;
        }
    }
    shell.Open(target, params);
}

bool OpenAddress(IShell& shell, const std::string& text) {
    if (!IsLinkText(text)) return false;
    shell.Open(text, "");
    return true;
}

std::string AddressWithVariable(const std::string& address, const std::string& name,
                                const std::string& value) {
    // Name and value are joined without escaping.
    return address + "?" + name + "=" + value;
}

std::string CompanionParameters(const std::string& packageFile, uint8_t companionIndex,
                                const std::string& applicationTitle) {
    // For example "pkg.zpf" -ve3 -vh"Title".
    return "\"" + packageFile + "\" -ve" + std::to_string(companionIndex) + " -vh\"" +
           applicationTitle + "\"";
}

}  // namespace vz
