#pragma once
// The pictures of `zpf run --snapshots DIR`: every visible window of the
// simulated desktop as it shows at the end of the run.
#include <string>
#include <vector>

namespace vz::sim {
class SimPlatform;
}

namespace zpf {

// Writes DIR/<window>.png for the character, balloon and canvas windows and
// DIR/form_<NAME>.png for the custom forms (outside a window's shape the
// picture is transparent). Returns the files written. Throws
// std::runtime_error when the folder cannot be made or a file written.
std::vector<std::string> WriteSnapshots(vz::sim::SimPlatform& sim, const std::string& dir);

}  // namespace zpf
