// zpf build MANIFEST -o OUT.zpf: a package file from a manifest of PNG
// frames, sounds and scripts (docs/manifest.md). zpf check runs the same
// checks and writes nothing.
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include <fstream>

#include "Command.h"
#include "Manifest.h"
#include "ManifestPackageCheck.h"
#include "OutputFile.h"
#include "PackageInput.h"

namespace zpf {

namespace {

constexpr const char* kBuildUsage =
    "build MANIFEST -o OUT.zpf [--layout 128|138|394|650] [--screen WxH] [--strict]   "
    "a package from a manifest";
constexpr const char* kCheckUsage =
    "check MANIFEST|PKG [--screen WxH] [--strict]   what build checks, without writing";

// The same details text serves both build and check.
constexpr const char* kCheckDetails =
    "Errors (nothing is written): unknown fields, names of scripts, animations, sounds,\n"
    "play lists, forms and variables that do not exist, formulas and conditions the\n"
    "parser refuses, parameters of a kind the action does not take, unreadable or\n"
    "oversized pictures.\n"
    "Warnings: semi-transparent pixels cut at alpha 128, frames of mixed sizes within an\n"
    "animation, no idle animation, frames larger than the --screen size.\n"
    "zpf check on a package (.zpf or a character program) checks its formulas,\n"
    "conditions and script references, and that it has an idle animation.\n"
    "  --screen WxH   warn about animations larger than a screen of that size\n"
    "  --strict       treat warnings as errors";

// Filled by ParseOptions. layout stays 0 when --layout is absent, and the compiled manifest's own
// layout is then used.
struct Options {
    std::string command;  // "build" or "check"
    std::string manifest, output;
    int layout = 0;
    // Width and height from --screen; empty when no screen check was asked for.
    std::optional<std::pair<int, int>> screen;
    bool strict = false;
};

// Prints the problem and the usage line of the running command, then returns kExitUsage so callers
// can pass it straight on.
int Usage(const std::string& command, const std::string& problem) {
    std::cerr << "zpf " << command << ": " << problem << "\nusage: zpf "
              << (command == "build" ? kBuildUsage : kCheckUsage) << "\n";
    return kExitUsage;
}

// Both parts must be consumed whole by stoi and be positive. 800x600 gives (800, 600), while x600,
// 800x, 80ax600 (stoi uses 2 of 3 characters) and 800x600x2 give nullopt. stoi's throws on
// non-numbers or overflow also become nullopt.
std::optional<std::pair<int, int>> ParseScreen(const std::string& text) {
    const size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return std::nullopt;
    try {
        size_t used = 0;
        const int w = std::stoi(text.substr(0, x), &used);
        if (used != x) return std::nullopt;
        const int h = std::stoi(text.substr(x + 1), &used);
        if (used != text.size() - x - 1 || w <= 0 || h <= 0) return std::nullopt;
        return std::make_pair(w, h);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Returns an exit code when the arguments are wrong.
std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& o) {
    // -o and --layout are known only to build; for check they reach the unknown-option branch.
    const bool building = o.command == "build";
    std::string layoutText;
    for (size_t i = 0; i < args.size(); ++i) {
        if (building && (args[i] == "-o" || args[i] == "--output")) {
            if (++i >= args.size()) return Usage(o.command, "-o needs a file name");
            o.output = args[i];
        } else if (building && args[i] == "--layout") {
            if (++i >= args.size()) return Usage(o.command, "--layout needs 128, 138, 394 or 650");
            layoutText = args[i];
        } else if (args[i] == "--screen") {
            if (++i >= args.size()) return Usage(o.command, "--screen needs WIDTHxHEIGHT");
            o.screen = ParseScreen(args[i]);
            if (!o.screen) return Usage(o.command, "--screen needs WIDTHxHEIGHT, got " + args[i]);
        } else if (args[i] == "--strict") {
            o.strict = true;
        } else if (!args[i].empty() && args[i][0] == '-') {
            return Usage(o.command, "unknown option " + args[i]);
        } else if (o.manifest.empty()) {
            o.manifest = args[i];
        } else {
            return Usage(o.command, "more than one manifest given");
        }
    }
    if (o.manifest.empty()) return Usage(o.command, "no manifest given");
    if (building && o.output.empty()) return Usage(o.command, "no output given (-o OUT.zpf)");
    // The layout is checked after the loop, so with several --layout options only the last is
    // validated and used.
    if (!layoutText.empty()) {
        if (layoutText != "128" && layoutText != "138" && layoutText != "394" &&
            layoutText != "650")
            return Usage(o.command, "--layout needs 128, 138, 394 or 650, got " + layoutText);
        o.layout = std::stoi(layoutText);
    }
    // nullopt tells the caller the options are usable.
    return std::nullopt;
}

// Adds one warning per animation wider or taller than the screen. Equal sizes fit, so on 800x600
// an 800x600 animation passes and an 801x10 one is warned. The warnings go into compiled, so
// --strict later counts them.
void WarnAboutScreen(const Options& o, CompiledPackage& compiled) {
    if (!o.screen) return;
    const auto [w, h] = *o.screen;
    const auto& animations = compiled.model->Animations;
    for (size_t i = 0; i < animations.size(); ++i) {
        const auto& a = animations[i];
        if (a.Width > w || a.Height > h)
            compiled.warnings.push_back("animations[" + std::to_string(i) + "] \"" + a.Name +
                                        "\": " + std::to_string(a.Width) + "x" +
                                        std::to_string(a.Height) + " does not fit a " +
                                        std::to_string(w) + "x" + std::to_string(h) + " screen");
    }
}

// A manifest is JSON text; anything else is taken for a package.
bool LooksLikeManifest(const std::string& path) {
    // Only the first non-whitespace byte is looked at. An empty, all-blank or unopenable file
    // counts as a manifest, so the manifest reader reports the problem.
    std::ifstream in(path, std::ios::binary);
    char c = 0;
    while (in.get(c))
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c == '{';
    return true;  // let the manifest reader say what is wrong
}

// Checks a built package instead of a manifest. Any exception while loading or checking becomes a
// single failure line; otherwise each error and warning is printed after the path.
int CheckPackageFile(const Options& o) {
    const std::string prefix = "zpf check: " + o.manifest + ": ";
    PackageReport report;
    try {
        PackageInput input(o.manifest, /*withFolders=*/false);
        report = CheckLoadedPackage(input.Package());
        // Loader warnings are placed ahead of the check's own warnings.
        for (const auto& w : input.Warnings()) report.warnings.insert(report.warnings.begin(), w);
        if (o.screen)
            for (const auto& a : input.Package().Animations)
                if (a.Width > o.screen->first || a.Height > o.screen->second)
                    report.warnings.push_back("animation \"" + a.Name + "\": " +
                                              std::to_string(a.Width) + "x" +
                                              std::to_string(a.Height) + " does not fit the screen");
    } catch (const std::exception& e) {
        std::cerr << prefix << e.what() << "\n";
        return kExitFailure;
    }
    for (const auto& e : report.errors) std::cerr << prefix << e << "\n";
    for (const auto& w : report.warnings)
        std::cerr << prefix << (o.strict ? "error: " : "warning: ") << w << "\n";
    // Under --strict warnings count as problems: 0 errors and 2 warnings give 2 problems and a
    // failing exit.
    const size_t problems = report.errors.size() + (o.strict ? report.warnings.size() : 0);
    if (problems) {
        std::cerr << "zpf check: " << problems << (problems == 1 ? " problem" : " problems") << "\n";
        return kExitFailure;
    }
    std::cout << o.manifest << ": "
              << (report.warnings.empty() ? std::string("no problems")
                                          : std::to_string(report.warnings.size()) + " warning(s)")
              << "\n";
    return kExitOk;
}

int RunCompile(const std::string& command, const std::vector<std::string>& args) {
    Options o;
    o.command = command;
    if (auto code = ParseOptions(args, o)) return *code;
    // check on anything that does not start with { takes the package route and never compiles a
    // manifest.
    if (command == "check" && !LooksLikeManifest(o.manifest)) return CheckPackageFile(o);
    const std::string prefix = "zpf " + command + ": ";
    // Suffix for failure lines, empty for check.
    const char* nothing = command == "build" ? "; nothing written" : "";

    CompiledPackage compiled;
    try {
        // EManifestError carries every problem found, and a JSON error is reported as one line;
        // other exceptions are not caught here.
        compiled = CompileManifestFile(o.manifest);
    } catch (const EManifestError& e) {
        for (const auto& problem : e.problems)
            std::cerr << prefix << o.manifest << ": " << problem.Text() << "\n";
        std::cerr << prefix << e.problems.size()
                  << (e.problems.size() == 1 ? " problem" : " problems") << nothing << "\n";
        return kExitFailure;
    } catch (const nlohmann::json::exception& e) {
        std::cerr << prefix << o.manifest << ": " << e.what() << nothing << "\n";
        return kExitFailure;
    }
    // Run before printing, so screen warnings are listed and counted with the rest.
    WarnAboutScreen(o, compiled);
    for (const auto& warning : compiled.warnings)
        std::cerr << prefix << o.manifest << ": " << (o.strict ? "error" : "warning") << ": "
                  << warning << "\n";
    // Under --strict any warning stops here, before a package is written.
    if (o.strict && !compiled.warnings.empty()) {
        std::cerr << prefix << compiled.warnings.size()
                  << (compiled.warnings.size() == 1 ? " warning" : " warnings")
                  << " with --strict" << nothing << "\n";
        return kExitFailure;
    }
    if (command == "check") {
        std::cout << o.manifest << ": "
                  << (compiled.warnings.empty() ? "no problems"
                                                : std::to_string(compiled.warnings.size()) +
                                                      (compiled.warnings.size() == 1 ? " warning"
                                                                                     : " warnings"))
                  << "\n";
        return kExitOk;
    }
    // A --layout from the command line overrides the compiled layout; 0 means none was given.
    vz::Bytes package =
        WriteCompiledPackage(compiled, o.layout ? o.layout : compiled.layout);
    std::string error;
    if (!WriteOutputFile(o.output, package, /*executable=*/false, error)) {
        std::cerr << prefix << error << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

// Both commands share RunCompile and the details text; each lambda only fixes which command is
// running.
const Register kBuild({"build", kBuildUsage,
                       [](const std::vector<std::string>& args) { return RunCompile("build", args); },
                       kCheckDetails});
const Register kCheck({"check", kCheckUsage,
                       [](const std::vector<std::string>& args) { return RunCompile("check", args); },
                       kCheckDetails});

}  // namespace

}  // namespace zpf
