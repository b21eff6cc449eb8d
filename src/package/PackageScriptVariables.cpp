/*
 * Adapts the package's variable list to IScriptVariables by position. Every call goes through
 * at(), so an index outside the list throws std::out_of_range.
 */
#include "package/PackageScriptVariables.h"

#include "package/uZPF.h"

namespace vz {

size_t PackageScriptVariables::Count() const { return zpf_.Variables.size(); }

std::string PackageScriptVariables::Name(size_t index) const {
    return zpf_.Variables.at(index)->Name;
}

int PackageScriptVariables::ValueKind(size_t index) const {
    return zpf_.Variables.at(index)->ValueKind;
}

std::string PackageScriptVariables::AsText(size_t index) const {
    return zpf_.Variables.at(index)->AsText();
}

int32_t PackageScriptVariables::AsInteger(size_t index) const {
    return zpf_.Variables.at(index)->AsInteger();
}

void PackageScriptVariables::Assign(size_t index, const std::string& value) {
    zpf_.Variables.at(index)->Assign(value);
}

}  // namespace vz
