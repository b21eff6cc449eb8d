/*
 * Reads the program's launch: the file's extension and the arguments decide between the viewer,
 * installation and the screen saver's configure, preview or run modes, and which package, plugin
 * and companion switches apply. The host-window switch outranks the other saver checks, so a
 * window to play in always means a plain run. Companions are started with the arguments built by
 * CompanionArguments, which ParseLaunchSwitches reads back once SplitArguments has broken the
 * command line apart. Case is folded to ASCII upper case only.
 */
#include "app/LaunchOptions.h"

namespace vz {

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Characters from position `from` (counted from 1) on, at most `count` of them.
std::string Chars(const std::string& s, size_t from, size_t count = std::string::npos) {
    // A `from` of 0 wraps round as unsigned and gives an empty string; Chars("-DLLabc", 5) gives
    // "abc".
    return from - 1 < s.size() ? s.substr(from - 1, count) : std::string();
}

std::string SpacesFromMarks(std::string s) {
    // The search resumes one past the space just written, so "a_$_b" becomes "a b".
    for (size_t at = s.find("_$_"); at != std::string::npos; at = s.find("_$_", at + 1))
        s.replace(at, 3, " ");
    return s;
}

std::string FileNamePart(const std::string& path) {
    size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string ExtensionUpper(const std::string& path) {
    std::string name = FileNamePart(path);
    size_t dot = name.rfind('.');
    // The dot is searched for only in the file name and is kept, so "x.dir/a.scr" gives ".SCR" and
    // "x.dir/a" gives an empty string.
    return dot == std::string::npos ? std::string() : Upper(name.substr(dot));
}

}  // namespace

EntryDecision DecideEntry(const std::string& exePath, const std::vector<std::string>& args) {
    EntryDecision d;
    d.firstArg = args.size() > 0 ? Upper(args[0]) : std::string();
    d.secondArg = args.size() > 1 ? Upper(args[1]) : std::string();
    d.screenSaverFile = ExtensionUpper(exePath) == ".SCR";
    if (!d.screenSaverFile) {
        d.title = "Screen Zuna Viewer";
        return d;
    }
    // This is tested before the host window, so "-install" wins even when a window id follows.
    if (d.firstArg == "-INSTALL") {
        d.install = true;
        return d;
    }
    // A daemon's window to play in: run, whatever else the arguments say.
    if (SaverHostWindow(args)) return d;
    const std::string& a = d.firstArg;
    std::string two = a.substr(0, 2);
    // An empty first argument is no first argument.
    if (two == "/C" || two == "-C" || StartsWith(a, "C") || a.empty())
        d.saverMode = SaverMode::Configure;
    // This runs after the Configure test, but no argument can match both, because one starts with
    // C and the other with P.
    if (two == "/P" || two == "-P" || StartsWith(a, "P")) d.saverMode = SaverMode::Preview;
    if (d.saverMode == SaverMode::Configure) d.title = "Vezozadore";
    return d;
}

PreviewIconPlace PreviewIconPosition(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                     int32_t iconWidth, int32_t iconHeight) {
    // The edges are inclusive, and 64-bit arithmetic keeps extreme coordinates from overflowing:
    // left 0, right 151 and a 32-pixel icon give (152 - 32) / 2 = 60; a 20-pixel window gives -6.
    int64_t width = int64_t(right) - left + 1, height = int64_t(bottom) - top + 1;
    // Division truncates towards zero, also for a window smaller than the icon.
    return PreviewIconPlace{int32_t((width - iconWidth) / 2), int32_t((height - iconHeight) / 2)};
}

LaunchSwitches ParseLaunchSwitches(const std::vector<std::string>& args) {
    LaunchSwitches s;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string up = Upper(arg);
        // The watched package is the package, whatever its file is called.
        if (arg == kWatchSwitch && i + 1 < args.size()) {
            s.watchPath = args[i + 1];
            s.packagePath = args[i + 1];
            ++i;
            continue;
        }
        // Each test looks at every argument on its own, so one argument may
        // count twice (a "-DLL" value ending in ".tmp" also names a package).
        if (up.find(".ZPF") != std::string::npos || up.find(".TMP") != std::string::npos)
            s.packagePath = arg;
        if (StartsWith(up, "-DLL")) s.pluginDll = SpacesFromMarks(Chars(arg, 5, kMaxSwitchValue));
        if (StartsWith(up, "-ZPFPATH"))
            s.packageDir = SpacesFromMarks(Chars(arg, 9, kMaxSwitchValue));
        if (StartsWith(up, "-VS")) {
            // The digit comes from position 4 and the value from position 5 on: "-VS2abc" gives
            // preset 2 with "abc", and a missing or non-digit character gives index 0.
            char c = arg.size() >= 4 ? arg[3] : '\0';
            int32_t index = c >= '0' && c <= '9' ? c - '0' : 0;
            s.presets.push_back({index, Chars(arg, 5)});
        }
        if (StartsWith(up, "-VE"))
            s.companionTitle = std::string(kCompanionMark) + Chars(arg, 4, 1);
        if (StartsWith(up, "-VH")) s.parentTitle = Chars(arg, 4);
        if (arg == "-SCRPREVIEW") s.scrPreview = true;
    }
    return s;
}

bool IsScreenSaverRun(const std::string& exePath, const std::vector<std::string>& args) {
    if (SaverHostWindow(args)) return false;
    if (ExtensionUpper(exePath) == ".SCR") return true;
    for (const std::string& a : args)
        if (a == "-SCRPREVIEW") return true;
    return false;
}

bool HandsOverToRunningCopy(const std::string& exePath, const std::vector<std::string>& args,
                            const std::string& packageTitle, bool namesItself) {
    if (!namesItself || packageTitle.empty() || IsCompanionTitle(packageTitle)) return false;
    if (ExtensionUpper(exePath) == ".SCR" || SaverHostWindow(args)) return false;
    if (ParseLaunchSwitches(args).scrPreview) return false;
    return args.empty() || !IsPreviewPackage(args[0]);
}

std::optional<uint64_t> SaverHostWindow(const std::vector<std::string>& args) {
    // Only the first occurrence of the switch with a value after it decides; an invalid value ends
    // the search.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != kWindowIdSwitch) continue;
        const std::string& v = args[i + 1];
        // A bare "0x" is not hex, so its 'x' is rejected as a decimal digit.
        bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
        std::string digits = hex ? v.substr(2) : v;
        // X window ids fit 32 bits; more digits are no window.
        constexpr size_t kMaxDigits = 10;
        if (digits.empty() || digits.size() > kMaxDigits) return std::nullopt;
        uint64_t id = 0;
        for (char c : digits) {
            int digit = c >= '0' && c <= '9'             ? c - '0'
                        : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
            if (digit < 0) return std::nullopt;
            id = id * (hex ? 16 : 10) + uint64_t(digit);
        }
        constexpr uint64_t kMaxWindowId = 0xFFFFFFFFu;
        // Ten hex digits can exceed 32 bits without overflowing 64, so the upper bound check is
        // still needed; an id of 0 names no window.
        if (id == 0 || id > kMaxWindowId) return std::nullopt;
        return id;
    }
    return std::nullopt;
}

bool IsPreviewPackage(const std::string& firstArg) {
    // The comparison is case-sensitive.
    return FileNamePart(firstArg) == "preview.tmp";
}

bool IsCompanionTitle(const std::string& title) {
    return StartsWith(title, kCompanionMark);
}

std::string CompanionArguments(const std::string& packagePath, uint8_t companionIndex,
                               const std::string& applicationTitle) {
    // For ("a.zpf", 3, "App") this gives "a.zpf" in quotes, then -ve3 and -vh"App" with App in
    // quotes; after splitting, the last two read back as companion 3 and parent title "App".
    return "\"" + packagePath + "\" -ve" + std::to_string(companionIndex) + " -vh\"" +
           applicationTitle + "\"";
}

std::vector<std::string> CloseMessageTargets(const std::string& applicationTitle,
                                             const std::string& parentTitle) {
    std::vector<std::string> targets;
    // A main program addresses all nine companion titles, with digits 0 to 8; a companion
    // addresses only its parent, if one is known.
    if (!IsCompanionTitle(applicationTitle)) {
        for (char digit = '0'; digit <= '8'; ++digit)
            targets.push_back(std::string(kCompanionMark) + digit);
    } else if (!parentTitle.empty()) {
        targets.push_back(parentTitle);
    }
    return targets;
}

std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (true) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
        if (i >= text.size()) break;
        std::string arg;
        bool quoted = false;
        for (; i < text.size(); ++i) {
            char c = text[i];
            if (c == '"') {
                // Quotes toggle grouping and are dropped, so `a "b c"d` gives "a" and "b cd", and
                // "" alone gives an empty argument.
                quoted = !quoted;
            } else if (!quoted && static_cast<unsigned char>(c) <= ' ') {
                break;
            } else {
                arg += c;
            }
        }
        out.push_back(std::move(arg));
    }
    return out;
}

}  // namespace vz
