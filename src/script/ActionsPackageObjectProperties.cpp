#include "script/ActionsFormProperties.h"

namespace vz {

// Menu entries, package sounds and the sender as a menu item answer through
// the menu and sound properties.

bool SetPackageObjectProperty(ActionContext& zuna, int32_t kind, const std::string& name,
                              int32_t property, const std::string& value) {
    return SetMenuProperty(zuna, kind, name, property, value);
}

bool GetPackageObjectProperty(ActionContext& zuna, int32_t kind, const std::string& name,
                              int32_t property, ZunaValue& value) {
    return GetMenuProperty(zuna, kind, name, property, value);
}

}  // namespace vz
