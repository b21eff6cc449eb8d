#pragma once
// Get Property and Set Property reach objects of several kinds: form
// controls (kind 0, and the sender when a form started the script) are
// handled with the forms; the popup menu's package entries (kind 1), the
// package sounds (kind 2) and the sender as a menu item (kind 3) are handled
// by the menu and sound actions through the functions below.
#include <cstdint>
#include <string>

#include "expr/uZunaVariable.h"
#include "script/ActionsProperties.h"

namespace vz {

struct ActionContext;

// Set Property for the kinds other than form controls; value is the raw
// fourth parameter. False when nothing handled it.
bool SetPackageObjectProperty(ActionContext& zuna, int32_t kind, const std::string& name,
                              int32_t property, const std::string& value);
// Get Property for the kinds other than form controls: stores the answer in
// value and returns true, or returns false leaving value as it was.
bool GetPackageObjectProperty(ActionContext& zuna, int32_t kind, const std::string& name,
                              int32_t property, ZunaValue& value);

}  // namespace vz
