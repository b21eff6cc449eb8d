#pragma once
// The temporary-file manager: writes embedded package data (music, XML
// downloads) to uniquely named files and deletes them again. The paths are
// kept in the settings ("DeleteList", "DeleteFolder") so that files still in
// use when a run ends, or left by a crash, are deleted on the next start.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "data/RegistrySettings.h"
#include "platform/Platform.h"

namespace vz {

constexpr const char* kDeleteListSeparator = ";%;";

class TTemporaryFile {
public:
    // Draws a number from 0 to n - 1; the owner supplies the process's
    // random generator.
    using RandomSource = std::function<int(int)>;

    // Reads the stored lists, keeps the entries that still exist and purges
    // them.
    TTemporaryFile(const Platform& platform, RandomSource random);
    // Purges what this run made.
    ~TTemporaryFile();
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    // A free path "0_<n>.<extension>" in the "TemporaryFolder" setting's
    // folder, or in the system's temporary folder when that setting is empty.
    // Throws std::runtime_error when no name is free.
    std::string NewName(const std::string& extension);
    // Writes the data to a new file and lists it for deletion. On failure
    // shows "Error creating temporary file" and returns the empty path.
    std::string WriteTempFile(const std::string& extension, const void* data, size_t size);
    // Lists a file or folder someone else wrote into the temporary folder, so
    // it is deleted at exit, or at the next start after a crash.
    void Register(const std::string& path);
    void RegisterFolder(const std::string& path);
    // Deletes the listed files and (empty) folders that exist; what cannot be
    // deleted stays listed. Stores both lists.
    void Purge();

    const std::vector<std::string>& Files() const { return files_; }
    const std::vector<std::string>& Folders() const { return folders_; }

    // The stored form of a list: each path preceded by the separator.
    static std::string JoinList(const std::vector<std::string>& paths);
    static std::vector<std::string> SplitList(const std::string& stored);

private:
    std::string Folder();
    void Remember(const char* setting, std::vector<std::string>& list, const std::string& path);
    int Draw(int n);

    const Platform& platform_;
    RegistrySettings settings_;
    RandomSource random_;
    std::vector<std::string> files_;
    std::vector<std::string> folders_;
};

}  // namespace vz
