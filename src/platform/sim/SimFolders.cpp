/*
 * Returns the tmp and documents subfolders of the root, creating them on each request.
 */
#include "platform/sim/SimFolders.h"

#include <filesystem>

namespace vz::sim {

namespace fs = std::filesystem;

SimFolders::SimFolders(std::string root, std::string executable)
    : root_(std::move(root)), executable_(std::move(executable)) {}

namespace {
std::string Ensure(const fs::path& p) {
    // Creation failure is ignored; the path is returned either way.
    std::error_code ec;
    fs::create_directories(p, ec);
    return p.string();
}
}  // namespace

std::string SimFolders::TempFolder() { return Ensure(fs::path(root_) / "tmp"); }
std::string SimFolders::DocumentsFolder() { return Ensure(fs::path(root_) / "documents"); }

}  // namespace vz::sim
