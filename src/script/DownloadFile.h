#pragma once
// Download File: fetch an address and store the body as a file, either in the
// documents folder under a plain name or at a path that starts from one of
// the folder macros. The file appears whole or not at all.
#include <functional>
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

// Writes data to path through a temporary file beside it, renamed over path
// at the end. On failure nothing is left behind and error says why.
bool WriteFileWhole(const std::string& path, const std::string& data, std::string& error);

struct DownloadOutcome {
    bool ok = false;
    std::string path;   // the target, when one could be named
    std::string error;  // why it failed
};

// Fetches address (no progress scripts, no failure script of its own) and
// writes the body to DownloadTarget(name). The caller runs its success or
// failure script by ok; the transport is told the outcome.
DownloadOutcome DownloadFile(HttpClient& client, const HttpProxy& proxy, const std::string& address,
                             const std::string& name, const DownloadPlaces& places);

}  // namespace vz
