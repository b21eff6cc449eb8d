#include "package/ExtraFiles.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "package/uZPF.h"

namespace vz {

namespace fs = std::filesystem;

namespace {

enum class WriteResult { Written, Present, NotCreated, Incomplete };

WriteResult WriteNewFile(const std::string& target, const Bytes& content) {
    // A file already there belongs to someone else (another character, an
    // earlier run): it is neither replaced nor, later, deleted. "x" creates
    // the file only if nothing, not even a dangling link, has the name.
    FILE* f = std::fopen(target.c_str(), "wbx");
    if (!f) {
        std::error_code ec;
        return fs::exists(fs::symlink_status(target, ec)) ? WriteResult::Present
                                                          : WriteResult::NotCreated;
    }
    bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
    bool closed = std::fclose(f) == 0;
    return ok && closed ? WriteResult::Written : WriteResult::Incomplete;
}

}  // namespace

WrittenExtraFiles::~WrittenExtraFiles() { RemoveAll(); }

WrittenExtraFiles::WrittenExtraFiles(WrittenExtraFiles&& other) noexcept
    : paths_(std::move(other.paths_)) {
    other.paths_.clear();
}

WrittenExtraFiles& WrittenExtraFiles::operator=(WrittenExtraFiles&& other) noexcept {
    if (this != &other) {
        RemoveAll();
        paths_ = std::move(other.paths_);
        other.paths_.clear();
    }
    return *this;
}

void WrittenExtraFiles::RemoveAll() {
    for (const auto& path : paths_) {
        std::error_code ec;
        fs::remove(path, ec);
    }
    paths_.clear();
}

WrittenExtraFiles WriteExtraFiles(const TZPF& zpf, const std::string& folder) {
    WrittenExtraFiles written;
    for (const ExtraFileInfo& extra : zpf.ExtraFiles) {
        if (extra.name.empty()) continue;
        std::string target = (fs::path(folder) / extra.name).string();
        WriteResult result = WriteNewFile(target, extra.content);
        if (result == WriteResult::Present) continue;
        if (result == WriteResult::NotCreated) break;
        // A half-written file is still ours to delete.
        written.Add(target);
        if (result == WriteResult::Incomplete) break;
    }
    return written;
}

}  // namespace vz
