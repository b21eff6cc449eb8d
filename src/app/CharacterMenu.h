#pragma once
// The character's popup menu as a model: the package's own entries above the
// built-in commands (Hide or Show, Mute, About, Run on Startup, Stay on Top,
// Uninstall, Close).
#include <string>

#include "package/uZPF.h"
#include "platform/Menus.h"
#include "script/CharacterMenuState.h"

namespace vz {

// Default captions of the built-in items, in menu order.
const char* BuiltinCaption(BuiltinItem item);

// The menu with the built-in items (captions from the text table when it has
// at least 8 entries) and the package's entries above a separator; package
// items have their tag (position + 1) as id, built-in items
// kBuiltinMenuIdBase + their position.
MenuModel BuildCharacterMenu(const TZPF& zpf);

// The built-in item in a menu built above; null when absent.
MenuItem* BuiltinMenuItem(MenuModel& menu, BuiltinItem item);

// The id of the item named by `name`: a built-in item's default caption
// ("Hide", "Mute", "Stay on Top"...; "Show" is the Hide item), or else the
// caption of a package entry (ignoring case). -1 when none matches.
int32_t MenuItemIdByName(const MenuModel& menu, const std::string& name);

}  // namespace vz
