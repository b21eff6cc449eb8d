#pragma once
// Temporary and documents folders inside one root folder of the simulation.
#include <string>

#include "platform/Folders.h"

namespace vz::sim {

class SimFolders : public IFolders {
public:
    // root: the folder holding "tmp" and "documents"; created on demand.
    explicit SimFolders(std::string root, std::string executable = {});
    std::string TempFolder() override;
    std::string DocumentsFolder() override;
    std::string ExecutablePath() override { return executable_; }
    const std::string& Root() const { return root_; }

private:
    std::string root_;
    std::string executable_;
};

}  // namespace vz::sim
