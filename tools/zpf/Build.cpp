// zpf build MANIFEST -o OUT.zpf: a package file from a manifest of PNG
// frames, sounds and scripts (docs/manifest.md).
#include <iostream>
#include <nlohmann/json.hpp>

#include "Command.h"
#include "Manifest.h"
#include "OutputFile.h"

namespace zpf {

namespace {

constexpr const char* kUsage =
    "build MANIFEST -o OUT.zpf [--layout 128|138|394|650]   a package from a manifest";

int Usage(const std::string& problem) {
    std::cerr << "zpf build: " << problem << "\nusage: zpf " << kUsage << "\n";
    return kExitUsage;
}

int RunBuild(const std::vector<std::string>& args) {
    std::string manifest, output, layoutText;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o" || args[i] == "--output") {
            if (++i >= args.size()) return Usage("-o needs a file name");
            output = args[i];
        } else if (args[i] == "--layout") {
            if (++i >= args.size()) return Usage("--layout needs 128, 138, 394 or 650");
            layoutText = args[i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            return Usage("unknown option " + args[i]);
        } else if (manifest.empty()) {
            manifest = args[i];
        } else {
            return Usage("more than one manifest given");
        }
    }
    if (manifest.empty()) return Usage("no manifest given");
    if (output.empty()) return Usage("no output given (-o OUT.zpf)");
    int layout = 0;
    if (!layoutText.empty()) {
        if (layoutText != "128" && layoutText != "138" && layoutText != "394" &&
            layoutText != "650")
            return Usage("--layout needs 128, 138, 394 or 650, got " + layoutText);
        layout = std::stoi(layoutText);
    }

    CompiledPackage compiled;
    try {
        compiled = CompileManifestFile(manifest);
    } catch (const EManifestError& e) {
        for (const auto& problem : e.problems)
            std::cerr << "zpf build: " << manifest << ": " << problem.Text() << "\n";
        std::cerr << "zpf build: " << e.problems.size()
                  << (e.problems.size() == 1 ? " problem" : " problems") << "; nothing written\n";
        return kExitFailure;
    } catch (const nlohmann::json::exception& e) {
        std::cerr << "zpf build: " << manifest << ": " << e.what() << "; nothing written\n";
        return kExitFailure;
    }
    for (const auto& warning : compiled.warnings)
        std::cerr << "zpf build: " << manifest << ": warning: " << warning << "\n";
    vz::Bytes package = WriteCompiledPackage(compiled, layout ? layout : compiled.layout);
    std::string error;
    if (!WriteOutputFile(output, package, /*executable=*/false, error)) {
        std::cerr << "zpf build: " << error << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

const Register kBuild({"build", kUsage, RunBuild});

}  // namespace

}  // namespace zpf
