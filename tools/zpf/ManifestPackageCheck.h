#pragma once
// Checks of a loaded package: formulas and conditions that cannot parse,
// references to scripts that do not exist (errors), no idle animation (a warning).
#include <string>
#include <vector>

namespace vz {
class TZPF;
}

namespace zpf {

struct PackageReport {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

PackageReport CheckLoadedPackage(const vz::TZPF& zpf);

}  // namespace zpf
