#pragma once
// Putting a self-contained program's extra files (the trailer's entries) on
// disk, next to the package that carried them.
#include <string>
#include <vector>

namespace vz {

class TZPF;

// The files one package wrote; each is deleted when this goes. Files that
// were already there belong to someone else and are not in the list.
class WrittenExtraFiles {
public:
    WrittenExtraFiles() = default;
    ~WrittenExtraFiles();
    WrittenExtraFiles(WrittenExtraFiles&& other) noexcept;
    WrittenExtraFiles& operator=(WrittenExtraFiles&& other) noexcept;
    WrittenExtraFiles(const WrittenExtraFiles&) = delete;
    WrittenExtraFiles& operator=(const WrittenExtraFiles&) = delete;

    const std::vector<std::string>& Paths() const { return paths_; }
    void Add(std::string path) { paths_.push_back(std::move(path)); }

private:
    void RemoveAll();

    std::vector<std::string> paths_;
};

// Writes the package's named extra files into `folder`, never replacing a
// file (or link) already there. A file that cannot be written ends the
// writing quietly; what was written so far is kept and listed.
WrittenExtraFiles WriteExtraFiles(const TZPF& zpf, const std::string& folder);

}  // namespace vz
