// Feeds arbitrary bytes to the package loader: as a package file, as a
// self-contained program, as the inflated package (to reach the records
// directly) and as the trailer behind a valid package (to reach the extra
// files). The first byte picks the way.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "package/ContainerWriter.h"
#include "package/ExtraFiles.h"
#include "package/uZPF.h"
#include "platform/sim/SimFolders.h"

namespace {

namespace fs = std::filesystem;

struct Machine {
    Machine() {
        std::string pattern = (fs::temp_directory_path() / "fuzz-zpf-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        root = pattern;
        folders = std::make_unique<vz::sim::SimFolders>(root);
    }
    ~Machine() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string root;
    std::unique_ptr<vz::sim::SimFolders> folders;
};

const vz::Bytes& SmallPackage() {
    static const vz::Bytes package = [] {
        vz::PackageContent content("p");
        content.Add(131, {2, 0, 0, 0, 1, 0});
        return vz::CompressPackage(content.Finish());
    }();
    return package;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Machine machine;
    if (size == 0) return 0;
    const uint8_t* rest = data + 1;
    size_t restSize = size - 1;
    vz::TZPF zpf;
    switch (data[0] % 4) {
        case 0:
            zpf.LoadFromBuffer(rest, restSize);
            break;
        case 1:
            zpf.LoadFromExeData(vz::Bytes(rest, rest + restSize));
            break;
        case 2: {
            vz::Bytes packed = vz::CompressBuffer(rest, restSize, vz::CompressionLevel::Fastest);
            zpf.LoadFromBuffer(packed.data(), packed.size());
            break;
        }
        case 3: {
            vz::MemoryStream exe;
            exe.Write("MZ-fuzz", 7);
            vz::WriteInt32(exe, static_cast<int32_t>(SmallPackage().size()));
            exe.Write(SmallPackage().data(), SmallPackage().size());
            exe.Write(rest, restSize);
            vz::WriteInt32(exe, 0);
            vz::WriteInt32(exe, vz::kTrailerMark);
            // The offset of the length field is the 7 bytes in front.
            vz::Bytes bytes = exe.TakeData();
            bytes[bytes.size() - 8] = 7;
            zpf.LoadFromExeData(bytes);
            // Written and removed again at once.
            vz::WriteExtraFiles(zpf, machine.folders->TempFolder());
            break;
        }
    }
    return 0;
}
