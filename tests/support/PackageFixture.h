#pragma once
// Fixtures for tests that load packages: a private folder, a simulated
// platform inside it, and packages and self-contained programs built by the
// container writer.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "package/ContainerWriter.h"
#include "platform/Platform.h"
#include "platform/sim/SimDialogs.h"
#include "platform/sim/SimFolders.h"
#include "platform/sim/SimSettingsStore.h"

namespace vz::test {

// A new empty folder, removed with its content at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// The simulated machine a package object needs: temporary and documents
// folders inside a private root, recorded message boxes, in-memory settings.
struct SimEnvironment {
    SimEnvironment();
    // The temporary folder the package's extra files go to.
    std::string TempFolder() { return folders.TempFolder(); }

    TempDir root;
    sim::SimFolders folders;
    sim::SimDialogs dialogs;
    sim::SimSettingsStore settings;
    Platform platform;
};

using Record = std::pair<int16_t, Bytes>;

// Bytes of a text as they are stored (no terminator).
Bytes TextBytes(const std::string& text);
// A decompressed package holding the records in order, with or without the
// end record.
Bytes PackageContentOf(const std::vector<Record>& records, bool withEndRecord = true,
                       const std::string& pluginPath = "C:\\Design\\plugin.dll");
// The same, compressed: what a package file holds.
Bytes PackageFileOf(const std::vector<Record>& records, bool withEndRecord = true);
// Stand-in for the player executable: n bytes that are not a trailer.
Bytes FakeExecutable(size_t n = 1000);
// A self-contained program: FakeExecutable + package + trailer.
Bytes ExecutableOf(const std::vector<Record>& records, const ExeTrailer& trailer,
                   size_t exeSize = 1000);

}  // namespace vz::test
