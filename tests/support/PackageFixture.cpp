/*
 * Filesystem and byte fixtures. TempDir claims a new folder under the system temporary path.
 * SimEnvironment builds one such folder and points a Platform at simulated folders, dialogs and
 * settings rooted inside it. The remaining helpers build decompressed package content, compress
 * it, and append it with a trailer to generated executable bytes.
 */
#include "PackageFixture.h"

#include <unistd.h>
#include <atomic>
#include <stdexcept>

namespace vz::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // The counter is shared by every TempDir in the process and the pid tells processes apart.
    // create_directory returns false for a name that already exists, which moves the loop on to
    // the next number.
    static std::atomic<int> counter{0};
    fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path p =
            base / ("vz-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        if (fs::create_directory(p)) {
            path_ = p;
            return;
        }
    }
    // Reached only after 1000 names in a row were already taken.
    throw std::runtime_error("cannot create a test folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

// root is declared before folders, so it is constructed first and its path already exists here.
SimEnvironment::SimEnvironment() : folders((root.Path() / "root").string()) {
    platform.folders = &folders;
    platform.dialogs = &dialogs;
    platform.settings = &settings;
}

Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes PackageContentOf(const std::vector<Record>& records, bool withEndRecord,
                       const std::string& pluginPath) {
    PackageContent content(pluginPath);
    for (const auto& [tag, body] : records) content.Add(tag, body);
    return content.Finish(withEndRecord);
}

Bytes PackageFileOf(const std::vector<Record>& records, bool withEndRecord) {
    return CompressPackage(PackageContentOf(records, withEndRecord));
}

Bytes FakeExecutable(size_t n) {
    Bytes exe(n);
    for (size_t i = 0; i < n; ++i) exe[i] = static_cast<uint8_t>(i * 7 + 1);
    // The other bytes follow i*7+1 modulo 256 (1, 8, 15, …). The first two become 'M' and 'Z'
    // whenever n is at least 2.
    if (n >= 2) exe[0] = 'M', exe[1] = 'Z';
    return exe;
}

Bytes ExecutableOf(const std::vector<Record>& records, const ExeTrailer& trailer, size_t exeSize) {
    return AppendPackage(FakeExecutable(exeSize), PackageFileOf(records), trailer);
}

}  // namespace vz::test
