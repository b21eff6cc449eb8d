/*
 * Tracks temporary files and folders across runs. The constructor reads both stored lists through
 * SplitList, keeps the paths that still exist and purges them. NewName finds a free random name,
 * and WriteTempFile creates it exclusively. Remember adds each new path to its list and to the
 * stored setting at once, so a crash still leaves it recorded. Purge deletes what it can and
 * rewrites both settings from what is left, and the destructor runs it again.
 */
#include "data/uTemporaryFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace vz {

namespace fs = std::filesystem;

namespace {

// Draw(65535) yields 0..65534.
constexpr int kNameRange = 65535;   // names 0_0 to 0_65534
constexpr int kRandomTries = 1000;  // then the free names are searched in order

// A dangling link counts as present: a new file never goes through it.
bool Present(const std::string& path) {
    std::error_code ec;
    // A status that cannot be read gives a file_status that exists() reports as absent.
    return fs::exists(fs::symlink_status(path, ec));
}

}  // namespace

TTemporaryFile::TTemporaryFile(const Platform& platform, RandomSource random)
    : platform_(platform), settings_(platform), random_(std::move(random)) {
    for (const auto& path : SplitList(settings_.ReadText("DeleteList", "")))
        if (Present(path)) files_.push_back(path);
    for (const auto& path : SplitList(settings_.ReadText("DeleteFolder", "")))
        if (Present(path)) folders_.push_back(path);
    // Purge rewrites the settings, dropping entries that no longer exist.
    Purge();
}

TTemporaryFile::~TTemporaryFile() {
    try {
        // Exceptions are swallowed because a destructor must not throw.
        Purge();
    } catch (...) {
    }
}

// {"a", "b"} gives ";%;a;%;b", and an empty list gives the empty string.
std::string TTemporaryFile::JoinList(const std::vector<std::string>& paths) {
    std::string out;
    for (const auto& p : paths) out += kDeleteListSeparator + p;
    return out;
}

// Empty pieces are skipped, so both the joined form and Remember's form (no leading separator)
// parse: ";%;a;%;b" and "a;%;b" both give {"a", "b"}. The <= test reads the last piece, and ""
// gives an empty list.
std::vector<std::string> TTemporaryFile::SplitList(const std::string& stored) {
    std::vector<std::string> out;
    const std::string sep = kDeleteListSeparator;
    size_t start = 0;
    while (start <= stored.size()) {
        size_t end = stored.find(sep, start);
        if (end == std::string::npos) end = stored.size();
        if (end > start) out.push_back(stored.substr(start, end - start));
        start = end + sep.size();
    }
    return out;
}

std::string TTemporaryFile::Folder() {
    std::string folder = settings_.ReadText("TemporaryFolder", "");
    // The setting may have been written the Windows way.
    for (char& c : folder)
        if (c == '\\') c = '/';
    // A platform without a folder service relies on the setting alone.
    if (folder.empty() && platform_.folders) folder = platform_.folders->TempFolder();
    if (folder.empty()) throw std::runtime_error("no temporary folder");
    // The trailing slash lets names be appended directly.
    if (folder.back() != '/') folder.push_back('/');
    return folder;
}

int TTemporaryFile::Draw(int n) {
    int v = random_ ? random_(n) : 0;
    // Out-of-range values fold into 0..n-1: -3 with n 10 gives 7. Without a random source every
    // draw is 0.
    return v >= 0 && v < n ? v : ((v % n) + n) % n;
}

std::string TTemporaryFile::NewName(const std::string& extension) {
    std::string folder = Folder();
    // One leading dot is stripped, so ".xml" and "xml" both give "0_<n>.xml".
    std::string ext = !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
    auto nameFor = [&](int n) { return folder + "0_" + std::to_string(n) + "." + ext; };

    for (int i = 0; i < kRandomTries; ++i) {
        std::string path = nameFor(Draw(kNameRange));
        if (!Present(path)) return path;
    }
    // A crowded folder (or a poor random source) must not spin for ever.
    int start = Draw(kNameRange);
    // Starting at a random name and wrapping around checks each of the 65535 names exactly once.
    for (int i = 0; i < kNameRange; ++i) {
        std::string path = nameFor((start + i) % kNameRange);
        if (!Present(path)) return path;
    }
    throw std::runtime_error("no free temporary file name in " + folder);
}

std::string TTemporaryFile::WriteTempFile(const std::string& extension, const void* data,
                                          size_t size) {
    std::string path;
    // Every failure, including NewName throwing, ends in the message and an empty path. Only
    // written files are remembered.
    try {
        path = NewName(extension);
        // "x": never replace or write through anything already at the path.
        FILE* f = std::fopen(path.c_str(), "wbx");
        if (!f) throw std::runtime_error("cannot create " + path);
        // A zero size skips fwrite, so data is not read then.
        bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
        // fclose runs even after a failed write, and its failure also fails the write.
        ok = std::fclose(f) == 0 && ok;
        if (!ok) {
            std::error_code ec;
            // The partial file is removed because it would not be listed for deletion.
            fs::remove(path, ec);
            throw std::runtime_error("cannot write " + path);
        }
    } catch (const std::exception&) {
        if (platform_.dialogs)
            platform_.dialogs->ShowMessage("Error creating temporary file", MessageKind::Error);
        return {};
    }
    Remember("DeleteList", files_, path);
    return path;
}

void TTemporaryFile::Remember(const char* setting, std::vector<std::string>& list,
                              const std::string& path) {
    list.push_back(path);
    std::string stored = settings_.ReadText(setting, "");
    // The first entry is stored without a separator, and SplitList accepts that form.
    settings_.WriteText(setting, stored.empty() ? path : stored + kDeleteListSeparator + path);
}

void TTemporaryFile::Register(const std::string& path) {
    // Duplicates are checked only against this run's list, not the stored text.
    if (std::find(files_.begin(), files_.end(), path) == files_.end())
        Remember("DeleteList", files_, path);
}

void TTemporaryFile::RegisterFolder(const std::string& path) {
    if (std::find(folders_.begin(), folders_.end(), path) == folders_.end())
        Remember("DeleteFolder", folders_, path);
}

void TTemporaryFile::Purge() {
    std::vector<std::string> keptFiles;
    for (const auto& path : files_) {
        if (!Present(path)) continue;
        std::error_code ec;
        // A path that cannot be removed stays listed for a later purge.
        if (!fs::remove(path, ec) || ec) keptFiles.push_back(path);
    }
    files_ = std::move(keptFiles);

    std::vector<std::string> keptFolders;
    for (const auto& path : folders_) {
        if (!Present(path)) continue;
        std::error_code ec;
        // Only an empty folder goes; one with content waits for a later run.
        if (!fs::is_directory(fs::symlink_status(path, ec)) || !fs::remove(path, ec) || ec)
            keptFolders.push_back(path);
    }
    folders_ = std::move(keptFolders);

    // Rewriting both settings replaces whatever Remember appended with the surviving lists.
    settings_.WriteText("DeleteList", JoinList(files_));
    settings_.WriteText("DeleteFolder", JoinList(folders_));
}

}  // namespace vz
