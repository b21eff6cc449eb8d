#pragma once
// Get Property and Set Property for the objects that are not form controls:
// the popup menu's package entries, the package sounds and the menu item that
// started the running script. Form controls answer through the forms' own
// routing, which comes here for every other kind.
#include <cstdint>
#include <string>

#include "expr/uZunaVariable.h"

namespace vz {

struct ActionContext;

// Object kinds of Get and Set Property.
enum class PropertyObject : int32_t {
    FormControl = 0,
    MenuEntry = 1,
    PackageSound = 2,
    Sender = 3
};

// True when the property belongs to a form control: kind 0, or kind 3 while
// the running script was started by a form control.
bool IsFormProperty(const ActionContext& z, int32_t kind);

// The value of property of the object (kind, name); 0 for anything that has
// no such value. False, and value untouched, for form properties.
bool GetMenuProperty(ActionContext& z, int32_t kind, const std::string& name, int32_t property,
                     ZunaValue& value);

// Sets property of the object (kind, name) to value (a "<%NAME%>" value reads
// that variable). Anything that has no such property is left alone. False,
// and nothing changed, for form properties.
bool SetMenuProperty(ActionContext& z, int32_t kind, const std::string& name, int32_t property,
                     const std::string& value);

}  // namespace vz
