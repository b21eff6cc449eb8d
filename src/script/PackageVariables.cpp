/*
 * Gives index-based reads and writes of the package's variables, each checked against Count. With
 * no package or an index past the end, reads give an empty text, -1 or 0, and Assign does nothing.
 */
#include "script/PackageVariables.h"

#include "package/uZPF.h"

namespace vz {

size_t PackageVariables::Count() const {
    return zpf_ ? zpf_->Variables.size() : 0;
}

std::string PackageVariables::Name(size_t index) const {
    return index < Count() ? zpf_->Variables[index]->Name : std::string();
}

int PackageVariables::ValueKind(size_t index) const {
    return index < Count() ? zpf_->Variables[index]->ValueKind : -1;
}

std::string PackageVariables::AsText(size_t index) const {
    return index < Count() ? zpf_->Variables[index]->AsText() : std::string();
}

int32_t PackageVariables::AsInteger(size_t index) const {
    return index < Count() ? zpf_->Variables[index]->AsInteger() : 0;
}

void PackageVariables::Assign(size_t index, const std::string& value) {
    if (index < Count()) zpf_->Variables[index]->Assign(ZunaValue(value));
}

}  // namespace vz
