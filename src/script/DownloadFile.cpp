/*
 * DownloadTarget turns a script's file name into an absolute path: a plain name keeps only its
 * last part inside the documents folder, while a name with macros is expanded and must come out
 * absolute with no ".." part. PieceWrittenFile writes pieces to the target path plus ".download"
 * and Commit swaps that file in for the target. DownloadFile streams the transfer into one such
 * file and reports every outcome to the transport's NoteDownload.
 */
#include "script/DownloadFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace vz {

namespace {

namespace fs = std::filesystem;

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Empty parts are kept and the result is never empty: "/a//b" gives "", "a", "", "b", so back() is
// always valid.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (IsSeparator(c)) {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

bool UsableFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20) return false;  // control bytes and NUL make no file name
    return true;
}

}  // namespace

std::string DownloadTarget(const std::string& name, const DownloadPlaces& places) {
    if (name.find('{') == std::string::npos) {
        if (places.documentsFolder.empty()) return {};
        // Folders in the name are dropped: "x/../y.txt" becomes "y.txt" in the documents folder.
        std::string base = SplitPath(name).back();
        if (!UsableFileName(base)) return {};
        return places.documentsFolder + "/" + base;
    }
    if (!places.expandPathMacros) return {};
    std::string expanded = places.expandPathMacros(name);
    if (expanded.empty() || !IsSeparator(expanded[0])) return {};
    std::vector<std::string> parts = SplitPath(expanded);
    if (!UsableFileName(parts.back())) return {};
    std::string path;
    // Starts at 1 to skip the empty part before the leading separator; empty and "." parts vanish
    // and backslashes become "/", so "\docs\.\a.txt" gives "/docs/a.txt".
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        if (p == "..") return {};
        for (unsigned char c : p)
            if (c < 0x20) return {};
        if (p.empty() || p == ".") continue;
        path += "/" + p;
    }
    return path;
}

struct PieceWrittenFile::Output {
    std::ofstream file;
};

PieceWrittenFile::PieceWrittenFile(std::string path) : path_(std::move(path)) {
    // Set before the checks so the error texts and Discard can use it.
    temp_ = path_ + ".download";
    std::error_code ec;
    if (path_.empty()) {
        error_ = "no file name";
        return;
    }
    if (fs::is_directory(fs::path(path_), ec)) {
        error_ = "a folder has that name";
        return;
    }
    // After an early error out_ stays null, so Append does nothing and Commit reports error_.
    out_ = std::make_unique<Output>();
    out_->file.open(fs::path(temp_), std::ios::binary | std::ios::trunc);
    if (!out_->file) {
        out_.reset();
        error_ = "cannot create " + temp_;
    }
}

PieceWrittenFile::~PieceWrittenFile() {
    Discard();
}

void PieceWrittenFile::Append(const char* data, size_t size) {
    // After the first write error all later pieces are dropped.
    if (!out_ || !error_.empty() || size == 0) return;
    out_->file.write(data, std::streamsize(size));
    if (!out_->file) error_ = "cannot write " + temp_;
}

void PieceWrittenFile::Discard() {
    // After a Commit or a failed open out_ is null, so the destructor leaves the renamed file
    // alone.
    if (!out_) return;
    out_.reset();
    std::error_code ec;
    fs::remove(fs::path(temp_), ec);
}

bool PieceWrittenFile::Commit(std::string& error) {
    if (out_ && error_.empty()) {
        // Closing flushes, so a late write failure shows in the stream state here.
        out_->file.close();
        if (!out_->file) error_ = "cannot write " + temp_;
    }
    if (!error_.empty()) {
        error = error_;
        Discard();
        return false;
    }
    out_.reset();
    // The old file goes first: renaming over a file makes some file systems
    // (ext4) write the new file out to the disk before the rename returns,
    // which held the player still for tens of milliseconds per download. A
    // reader may find no file for that moment instead.
    std::error_code ec;
    fs::remove(fs::path(path_), ec);
    fs::rename(fs::path(temp_), fs::path(path_), ec);
    if (ec) {
        error = "cannot replace " + path_ + ": " + ec.message();
        // The temporary file is removed when the rename failed.
        fs::remove(fs::path(temp_), ec);
        return false;
    }
    return true;
}

bool WriteFileWhole(const std::string& path, const std::string& data, std::string& error) {
    PieceWrittenFile file(path);
    file.Append(data.data(), data.size());
    return file.Commit(error);
}

DownloadOutcome DownloadFile(HttpClient& client, const HttpProxy& proxy, const std::string& address,
                             const std::string& name, const DownloadPlaces& places) {
    DownloadOutcome outcome;
    const std::string target = DownloadTarget(name, places);
    std::optional<PieceWrittenFile> file;
    // Without a usable target the transfer still runs and its pieces are dropped.
    if (!target.empty()) file.emplace(target);
    HttpGetResult got =
        client.HttpGet(address, proxy, HttpScripts{}, [&file](const std::string& chunk) {
            if (file) file->Append(chunk.data(), chunk.size());
        });
    if (!got.ok()) {
        // A failed transfer is reported before a missing file name.
        outcome.error = got.reason.empty() ? "the transfer failed" : got.reason;
        if (file) file->Discard();
    } else if (!file) {
        outcome.error = "no usable file name in '" + name + "'";
    } else {
        outcome.path = target;
        outcome.ok = file->Commit(outcome.error);
    }
    // Called for every outcome; path stays empty unless the file was committed.
    client.Transport().NoteDownload(address, outcome.path, outcome.ok);
    return outcome;
}

}  // namespace vz
