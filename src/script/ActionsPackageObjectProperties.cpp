#include "script/ActionsFormProperties.h"

namespace vz {

// Menu entries, package sounds and the sender as a menu item have no
// property handling yet: their actions do nothing.

bool SetPackageObjectProperty(ActionContext&, int32_t, const std::string&, int32_t, const std::string&) {
    return false;
}

bool GetPackageObjectProperty(ActionContext&, int32_t, const std::string&, int32_t, ZunaValue&) {
    return false;
}

}  // namespace vz
