// zpf bundle PKG -o PROGRAM: a self-contained character program, the player
// executable with the package and its trailer appended.
#include <cctype>
#include <climits>
#include <filesystem>
#include <iostream>

#include "Command.h"
#include "OutputFile.h"
#include "package/ContainerWriter.h"
#include "data/Deflate.h"
#include "package/uZPF.h"

namespace zpf {

namespace {

namespace fs = std::filesystem;

// The usage text is printed by Usage() after "usage: zpf " and is also passed to Register as the
// command's help line.
constexpr const char* kUsage =
    "bundle PKG -o PROGRAM [--player EXE] [--title TEXT] [--about TEXT] [--version TEXT]\n"
    "         [--flags N] [--extra FILE]...   a self-contained character program";

// Holds the parsed command line: an empty string means the option was not given, title, about and
// version already hold 8-bit bytes, and flags keeps the 32-bit pattern as given.
struct BundleArgs {
    std::string package, output, player, title, about, version;
    int32_t flags = 0;
    std::vector<std::string> extras;
};

// Prints the problem and the usage to stderr and returns kExitUsage, so each parse error can end
// RunBundle with a single return.
int Usage(const std::string& problem) {
    std::cerr << "zpf bundle: " << problem << "\nusage: zpf " << kUsage << "\n";
    return kExitUsage;
}

// The player is looked for beside the workbench (a build folder holds both).
std::string FindPlayer() {
    std::error_code ec;
    // Reads the workbench's own path from /proc/self/exe; if that link cannot be read, an empty
    // result makes RunBundle ask for --player.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // The candidates are tried in order, first the folder of the workbench itself and then
    // src/platform/qt below it, and the first regular file found is returned.
    for (const fs::path& candidate :
         {self.parent_path() / "vezozadore", self.parent_path() / "src/platform/qt/vezozadore"})
        if (fs::is_regular_file(candidate, ec)) return candidate.string();
    return {};
}

// Package texts are 8-bit; the command line is UTF-8.
bool ToLatin1(const std::string& utf8, std::string& out) {
    out.clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out.push_back(char(c));
        } else if ((c == 0xc2 || c == 0xc3) && i + 1 < utf8.size()) {
            // The low two bits of the lead byte become the top two bits of the result; for example
            // "é" is C3 A9, giving (3 << 6) | 0x29 = 0xE9.
            out.push_back(char(((c & 0x03) << 6) | (uint8_t(utf8[++i]) & 0x3f)));
        } else {
            return false;
        }
    }
    return true;
}

// A package file is one zlib stream whose content starts with the magic.
std::string CheckPackage(const vz::Bytes& bytes) {
    try {
        // An empty result means the package passed; otherwise the text explains why it did not.
        // Any exception from decompressing or reading the first string is reported as "not a
        // compressed package".
        vz::MemoryStream s(vz::DecompressBuffer(bytes.data(), bytes.size()));
        if (vz::ReadString(s) != "ZPF1") return "it does not start with the package magic";
    } catch (const std::exception&) {
        return "it is not a compressed package";
    }
    return {};
}

// The name is matched without regard to case, so "ELAMP.DLL" gives kExtraElamp, and any name other
// than the two DLLs becomes kExtraNamed.
int32_t ExtraKind(const std::string& name) {
    std::string lower;
    for (char c : name) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    if (lower == "elamp.dll") return vz::kExtraElamp;
    if (lower == "npmod32.dll") return vz::kExtraNpmod;
    return vz::kExtraNamed;
}

int RunBundle(const std::vector<std::string>& args) {
    BundleArgs a;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Consumes the next argument by advancing i, so the loop does not see it again; returns
        // false when the option is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        std::string flags;
        if (arg == "-o" || arg == "--output") {
            if (!value(a.output)) return Usage("-o needs a file name");
        } else if (arg == "--player") {
            if (!value(a.player)) return Usage("--player needs a file name");
        } else if (arg == "--title" || arg == "--about" || arg == "--version") {
            std::string text;
            if (!value(text)) return Usage(arg + " needs a text");
            // The two bare-value cases are told apart by the option name, so ToLatin1 writes
            // straight into the matching field.
            std::string& into = arg == "--title" ? a.title : arg == "--about" ? a.about : a.version;
            if (!ToLatin1(text, into))
                return Usage(arg + " holds characters beyond U+00FF; package texts are 8-bit");
        } else if (arg == "--flags") {
            if (!value(flags)) return Usage("--flags needs a number");
            try {
                size_t used = 0;
                // Base 0 accepts decimal, 0x hex and leading-0 octal. The used check rejects
                // trailing text such as "12abc". The range admits both the signed and the unsigned
                // spelling, so -1 and 0xFFFFFFFF both store all bits set. The throw 0 joins
                // stoll's own errors in the catch below.
                long long n = std::stoll(flags, &used, 0);
                if (used != flags.size() || n < INT32_MIN || n > UINT32_MAX) throw 0;
                a.flags = int32_t(uint32_t(n));
            } catch (...) {
                return Usage("--flags needs a 32-bit number, got \"" + flags + "\"");
            }
        } else if (arg == "--extra") {
            std::string file;
            if (!value(file)) return Usage("--extra needs a file name");
            a.extras.push_back(file);
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage("unknown option " + arg);
        } else if (a.package.empty()) {
            a.package = arg;
        } else {
            return Usage("more than one package given");
        }
    }
    if (a.package.empty()) return Usage("no package given");
    if (a.output.empty()) return Usage("no output given (-o PROGRAM)");
    // The player is searched for only when --player was not given.
    if (a.player.empty()) a.player = FindPlayer();
    if (a.player.empty()) {
        std::cerr << "zpf bundle: no player executable found beside zpf; give --player EXE\n";
        return kExitFailure;
    }

    vz::Bytes package, player;
    try {
        package = vz::ReadWholeFile(a.package);
    } catch (const std::exception& e) {
        std::cerr << "zpf bundle: cannot read " << a.package << ": " << e.what() << "\n";
        // An unreadable package ends with the usage exit code, while a player or extra file that
        // cannot be read ends with kExitFailure.
        return kExitUsage;
    }
    // The package is checked before the player is read, so a bad package is reported without
    // reading the player.
    if (std::string why = CheckPackage(package); !why.empty()) {
        std::cerr << "zpf bundle: " << a.package << " is not a package file: " << why << "\n";
        return kExitFailure;
    }
    try {
        player = vz::ReadWholeFile(a.player);
    } catch (const std::exception& e) {
        std::cerr << "zpf bundle: cannot read the player " << a.player << ": " << e.what() << "\n";
        return kExitFailure;
    }
    // Options that were not given leave their trailer fields as empty strings and infoFlags as 0.
    vz::ExeTrailer trailer;
    trailer.title = a.title;
    trailer.aboutText = a.about;
    trailer.designVersion = a.version;
    trailer.infoFlags = a.flags;
    for (const std::string& file : a.extras) {
        vz::ExtraFile extra;
        // Only the base name goes into the trailer, and the kind is chosen from that name, so the
        // folder of the extra file does not matter.
        std::string name = fs::path(file).filename().string();
        extra.kind = ExtraKind(name);
        try {
            extra.content = vz::ReadWholeFile(file);
        } catch (const std::exception& e) {
            std::cerr << "zpf bundle: cannot read the extra file " << file << ": " << e.what()
                      << "\n";
            return kExitFailure;
        }
        if (!ToLatin1(name, extra.name)) {
            std::cerr << "zpf bundle: the extra file name " << file
                      << " holds characters beyond U+00FF\n";
            return kExitFailure;
        }
        trailer.extraFiles.push_back(std::move(extra));
    }
    vz::Bytes program;
    try {
        // AppendPackage builds the whole program in memory; its exceptions become a single error
        // line.
        program = vz::AppendPackage(player, package, trailer);
    } catch (const std::exception& e) {
        std::cerr << "zpf bundle: " << e.what() << "\n";
        return kExitFailure;
    }
    std::string error;
    // The output is written with the executable flag set, because the result is meant to be run as
    // a program.
    if (!WriteOutputFile(a.output, program, /*executable=*/true, error)) {
        std::cerr << "zpf bundle: " << error << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

// Constructing this static Register object adds "bundle" to the command table before main runs.
const Register kBundle({"bundle", kUsage, RunBundle});

}  // namespace

}  // namespace zpf
