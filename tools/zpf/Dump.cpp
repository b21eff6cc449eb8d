// zpf dump PKG: the whole package as JSON.
#include <iostream>

#include "Command.h"
#include "Dump.h"
#include "PackageInput.h"
#include "package/uZPF.h"

namespace zpf {

// Writes the container-level fields into out. "exe" means the package came from a program and
// "file" means it did not. Each option byte becomes one JSON number, and the extra files are
// listed by kind, name and size only, without their contents.
void DumpContainer(const vz::TZPF& zpf, Json& out) {
    out["container"] = zpf.Container == vz::ContainerKind::Exe ? "exe" : "file";
    out["title"] = ByteText(zpf.Title);
    out["design_version"] = ByteText(zpf.DesignVersion);
    out["about_text"] = ByteText(zpf.AboutText);
    out["info_flags"] = zpf.InfoFlags;
    Json extras = Json::array();
    for (const auto& e : zpf.ExtraFiles)
        extras.push_back({{"kind", e.kind}, {"name", ByteText(e.name)}, {"size", e.size}});
    out["extra_files"] = std::move(extras);
    Json options = Json::array();
    for (uint8_t b : zpf.Options) options.push_back(b);
    out["options"] = std::move(options);
    Json texts = Json::array();
    for (const auto& t : zpf.TextTable) texts.push_back(ByteText(t));
    out["text_table"] = std::move(texts);
    out["next_ids"] = {{"animation", zpf.NextAnimationId},
                       {"script", zpf.NextScriptId},
                       {"form", zpf.NextFormId},
                       {"variable", zpf.NextVariableId}};
}

namespace {

// Takes exactly one argument. Loader warnings go to stderr and the dump still goes ahead. Only
// EInputError is caught and reported as a usage error.
int RunDump(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::cerr << "usage: zpf dump PKG\n";
        return kExitUsage;
    }
    try {
        PackageInput input(args[0], /*withFolders=*/true);
        for (const auto& w : input.Warnings())
            std::cerr << "zpf dump: warning: " << args[0] << ": " << w << "\n";
        // Because Json keeps insertion order, the container keys come out ahead of the record
        // keys.
        Json out = Json::object();
        DumpContainer(input.Package(), out);
        DumpModel(input.Package(), out);
        // The JSON is indented by two spaces and goes to stdout, so it can be piped.
        std::cout << out.dump(2) << "\n";
        return kExitOk;
    } catch (const EInputError& e) {
        std::cerr << "zpf dump: " << e.what() << "\n";
        return kExitUsage;
    }
}

const Register kDump({"dump", "dump PKG      the package as JSON (container fields and records)",
                      RunDump});

}  // namespace

}  // namespace zpf
