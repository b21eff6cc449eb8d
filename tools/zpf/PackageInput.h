#pragma once
// Opens a package for the inspecting commands: reads the file, tells the
// container by its last bytes (the trailer mark makes it a self-contained
// program, anything else is a package file) and loads it as the player would.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/WireStream.h"
#include "package/uZPF.h"
#include "platform/Platform.h"
#include "platform/sim/SimDialogs.h"
#include "platform/sim/SimFolders.h"

namespace zpf {

// The file could not be read at all (exit code 2).
class EInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a person should know about how a package loaded (damage, not a
// package at all), one line each; empty for a complete package.
std::vector<std::string> LoadWarnings(const vz::TZPF& zpf);

class PackageInput {
public:
    // withFolders: give the package a temporary folder (a private one, removed
    // afterwards) so that the extra files are written as the player would.
    // Without it the extra files are only listed.
    PackageInput(const std::string& path, bool withFolders);
    ~PackageInput();
    PackageInput(const PackageInput&) = delete;
    PackageInput& operator=(const PackageInput&) = delete;

    const vz::TZPF& Package() const { return *zpf_; }
    const vz::Bytes& FileBytes() const { return file_; }
    bool IsExecutable() const { return isExe_; }
    // Where the compressed package lies in the file (the whole file for a
    // package file; empty when an executable's trailer does not point at one).
    size_t PackageOffset() const { return packageOffset_; }
    size_t PackageSize() const { return packageSize_; }
    // What a person should know about how the load went, one line each.
    std::vector<std::string> Warnings() const;

private:
    std::string path_;
    vz::Bytes file_;
    bool isExe_ = false;
    size_t packageOffset_ = 0;
    size_t packageSize_ = 0;
    std::string root_;
    std::unique_ptr<vz::sim::SimFolders> folders_;
    vz::sim::SimDialogs dialogs_;
    vz::Platform platform_;
    std::unique_ptr<vz::TZPF> zpf_;
};

}  // namespace zpf
