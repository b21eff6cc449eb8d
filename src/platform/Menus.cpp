/*
 * Depth-first search through the items and their submenus; the first item with the id in menu
 * order wins.
 */
#include "platform/Menus.h"

namespace vz {

namespace {
MenuItem* FindIn(std::vector<MenuItem>& items, int32_t id) {
    for (MenuItem& item : items) {
        if (item.id == id) return &item;
        if (MenuItem* found = FindIn(item.children, id)) return found;
    }
    return nullptr;
}
}  // namespace

MenuItem* FindMenuItem(MenuModel& menu, int32_t id) {
    return FindIn(menu.items, id);
}

}  // namespace vz
