#pragma once
// The parts of the manifest compiler that live in separate files.
#include <string>

#include "ManifestEntry.h"

namespace zpf {

// An animation name as Play Animation and play lists take it: a name, or one
// of the random forms (whose play list must exist).
void CheckAnimationRef(const Entry& item, const char* key, const std::string& name,
                       const NameTables& names);

void NameAnimations(const Entry& top, NameTables& names);
void CompileAnimations(const Entry& top, const std::string& baseDir, CompiledPackage& out,
                       const NameTables& names);

}  // namespace zpf
