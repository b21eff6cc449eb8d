#pragma once
// The folders the player writes into.
#include <string>

namespace vz {

class IFolders {
public:
    virtual ~IFolders() = default;
    // The temporary folder, created if missing, without a trailing separator.
    virtual std::string TempFolder() = 0;
    // The user's documents folder, without a trailing separator.
    virtual std::string DocumentsFolder() = 0;
    // The running program's own file (packages may be appended to it).
    virtual std::string ExecutablePath() = 0;
};

}  // namespace vz
