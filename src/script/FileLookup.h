#pragma once
// File names from packages and scripts were written on Windows: "\" separates
// folders and letter case does not matter. These helpers find such a name on
// a case-sensitive file system.
#include <optional>
#include <string>

namespace vz {

// The path of the existing regular file a Windows-style name refers to: "\"
// and "/" both separate folders, repeated separators count once, and a part
// not found as written is matched ignoring letter case. None when no such
// file exists.
std::optional<std::string> FindExistingFile(const std::string& name);

}  // namespace vz
