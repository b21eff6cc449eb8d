#pragma once
// Writing a command's result file whole or not at all: the bytes go to a
// temporary file beside the target, which is renamed over it at the end, so
// a failure never leaves a half-written package or program behind.
#include <string>

#include "data/WireStream.h"

namespace zpf {

// executable: give the file the owner's execute permission (and the group's
// and others' where they may read it). Returns false with a reason on failure.
bool WriteOutputFile(const std::string& path, const vz::Bytes& bytes, bool executable,
                     std::string& error);

}  // namespace zpf
