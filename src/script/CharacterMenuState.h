#pragma once
// The character's popup menu as it stands: the model the menu shows and the
// built-in items' check marks.
#include <cstdint>

#include "platform/Menus.h"

namespace vz {

// The built-in menu items, in menu order.
enum class BuiltinItem : int32_t { Hide, Mute, Separator2, About, RunOnStartup, StayOnTop,
                                   Uninstall, Separator1, Close };
constexpr int32_t kBuiltinItemCount = 9;
// Menu item ids: package entries use their tag (position + 1); built-in
// items this base plus their position.
constexpr int32_t kBuiltinMenuIdBase = 1000000;

struct CharacterMenuState {
    MenuModel Menu;
    bool MuteChecked = false;
    bool StayOnTopChecked = false;
    bool RunOnStartupChecked = false;
};

}  // namespace vz
