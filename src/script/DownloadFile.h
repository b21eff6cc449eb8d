#pragma once
// Download File: fetch an address and store the body as a file, either in the
// documents folder under a plain name or at a path that starts from one of
// the folder macros. The file appears whole or not at all.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "script/HttpClient.h"

namespace vz {

struct DownloadPlaces {
    std::string documentsFolder;  // without a trailing separator
    // Replaces the folder macros ("{temp}", ...) in a script's file name.
    std::function<std::string(const std::string&)> expandPathMacros;
};

// Where a download named name is written; empty when the name cannot be used.
// A name without "{" is a file name in the documents folder: any folder part
// is dropped, so ".." or a path never leads out of it. A name with "{" is a
// path after macro expansion ("\" counts as a separator); it must come out
// absolute, and ".." may not climb out of the folder the macro named.
std::string DownloadTarget(const std::string& name, const DownloadPlaces& places);

// A file written piece by piece into a temporary file beside path, which
// takes path's place only at Commit: until then path keeps its old content,
// and a file never committed leaves nothing behind. The first error is kept
// and ends the writing.
class PieceWrittenFile {
public:
    explicit PieceWrittenFile(std::string path);
    ~PieceWrittenFile();
    PieceWrittenFile(const PieceWrittenFile&) = delete;
    PieceWrittenFile& operator=(const PieceWrittenFile&) = delete;

    void Append(const char* data, size_t size);
    // Closes the file and puts it in path's place; false, with error, when
    // any step failed (nothing is left behind then).
    bool Commit(std::string& error);
    // Drops what was written.
    void Discard();

private:
    struct Output;
    std::string path_;
    std::string temp_;
    std::unique_ptr<Output> out_;
    std::string error_;
};

// Writes data to path through a temporary file beside it, put in path's place
// at the end. On failure nothing is left behind and error says why.
bool WriteFileWhole(const std::string& path, const std::string& data, std::string& error);

struct DownloadOutcome {
    bool ok = false;
    std::string path;   // the target, when one could be named
    std::string error;  // why it failed
};

// Fetches address (no progress scripts, no failure script of its own) and
// writes the body to DownloadTarget(name). The body goes to the file as it
// arrives, so no single step writes all of it while the player waits. The
// caller runs its success or failure script by ok; the transport is told the
// outcome.
DownloadOutcome DownloadFile(HttpClient& client, const HttpProxy& proxy, const std::string& address,
                             const std::string& name, const DownloadPlaces& places);

}  // namespace vz
