/*
 * Loads a package file or a self-contained program the way the player does, for the inspecting
 * commands. It keeps the file bytes, where the package lies in them, and the load warnings. The
 * constructor reads the file, checks the trailer, optionally makes a private temporary folder,
 * then loads through TZPF. The destructor drops the package before deleting that folder.
 */
#include "PackageInput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace zpf {

namespace fs = std::filesystem;

namespace {

// A status error counts as a missing file, and every failure becomes an EInputError with a reason.
vz::Bytes ReadInput(const std::string& path) {
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) throw EInputError("cannot read " + path + ": no such file");
    if (fs::is_directory(st)) throw EInputError("cannot read " + path + ": it is a folder");
    try {
        return vz::ReadWholeFile(path);
    } catch (const std::exception&) {
        throw EInputError("cannot read " + path + ": " + std::strerror(errno));
    }
}

// Reads little-endian; the caller must make sure four bytes exist at pos.
uint32_t Int32At(const vz::Bytes& b, size_t pos) {
    return static_cast<uint32_t>(b[pos]) | (static_cast<uint32_t>(b[pos + 1]) << 8) |
           (static_cast<uint32_t>(b[pos + 2]) << 16) | (static_cast<uint32_t>(b[pos + 3]) << 24);
}

// A private folder under the system's temporary folder, so that a package's
// extra files never land beside the user's own.
std::string MakePrivateRoot() {
    // mkdtemp fills in the X's in place, so the string's own writable buffer is passed to it.
    std::string pattern = (fs::temp_directory_path() / "zpf-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

}  // namespace

PackageInput::PackageInput(const std::string& path, bool withFolders)
    : path_(path), file_(ReadInput(path)) {
    // Eight bytes are required so that the 4-byte offset in front of the mark can be read.
    isExe_ = file_.size() >= 8 && Int32At(file_, file_.size() - 4) == vz::kTrailerMark;
    if (withFolders) {
        root_ = MakePrivateRoot();
        folders_ = std::make_unique<vz::sim::SimFolders>(root_);
        platform_.folders = folders_.get();
    }
    platform_.dialogs = &dialogs_;
    zpf_ = std::make_unique<vz::TZPF>();
    if (isExe_) {
        size_t offset = Int32At(file_, file_.size() - 8);
        // The last 8 bytes hold an offset, then the mark, and at that offset a 4-byte length
        // precedes the package. For a 100-byte file, offset 40 passes, the length may be at most
        // 56, and the package starts at 44. A failing check leaves the offset and size at 0.
        if (offset <= file_.size() - 8 && file_.size() - 8 - offset >= 4) {
            size_t length = Int32At(file_, offset);
            if (length <= file_.size() - offset - 4) {
                packageOffset_ = offset + 4;
                packageSize_ = length;
            }
        }
        zpf_->LoadFromExeData(file_);
    } else {
        packageSize_ = file_.size();
        zpf_->LoadFromBuffer(file_.data(), file_.size());
        zpf_->Container = vz::ContainerKind::File;
    }
}

PackageInput::~PackageInput() {
    // The explicit reset ensures the package is gone before its folder is removed; left to the
    // member destructor, it would be destroyed only after this body.
    zpf_.reset();
    if (!root_.empty()) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

std::vector<std::string> LoadWarnings(const vz::TZPF& zpf) {
    std::vector<std::string> out;
    switch (zpf.Outcome) {
        case vz::LoadOutcome::NoTrailer:
            out.push_back("the trailer does not point at a package: showing the empty package");
            break;
        case vz::LoadOutcome::NotDecodable:
            out.push_back("not a package (no complete zlib stream): showing the empty package");
            break;
        case vz::LoadOutcome::WrongMagic:
            out.push_back("not a package (no ZPF1 magic): showing the empty package");
            break;
        case vz::LoadOutcome::Truncated:
            out.push_back(
                "the package ends early or holds a record that cannot be read: "
                "showing what was read before it");
            break;
        case vz::LoadOutcome::TrailerDamaged:
            out.push_back("the trailer behind the package ends early");
            break;
        case vz::LoadOutcome::None:
        case vz::LoadOutcome::Unreadable:  // only package files read by path
        case vz::LoadOutcome::Complete:
            break;
    }
    return out;
}

std::vector<std::string> PackageInput::Warnings() const {
    std::vector<std::string> out = LoadWarnings(*zpf_);
    // Each message box recorded by dialogs_ follows the load warnings, in the order History gives.
    for (const auto& box : dialogs_.History()) out.push_back("message box: " + box.text);
    return out;
}

}  // namespace zpf
