// The manifest compiler on arbitrary text: every input ends in a compiled
// package or a list of problems, never a crash, a hang or runaway memory.
// Files the manifest names are looked up in a folder that does not exist.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        zpf::CompiledPackage compiled = zpf::CompileManifestText(text, "/nonexistent-fuzz-folder");
        (void)compiled;
    } catch (const zpf::EManifestError&) {
    }
    return 0;
}
