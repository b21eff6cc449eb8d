#include "app/CharacterMenu.h"

#include "data/TextRules.h"
#include "image/WindowsBitmap.h"

namespace vz {

namespace {

struct BuiltinInfo {
    const char* caption;
    int32_t textEntry;  // -1: not captioned from the text table
    bool visible;
};

constexpr BuiltinInfo kBuiltins[kBuiltinItemCount] = {
    {"Hide", 4, true},
    {"Mute", 2, true},
    {"-", -1, true},
    {"About", 0, true},
    {"Run on Startup", 3, true},
    {"Stay on Top", 5, false},
    {"Uninstall", 6, false},
    {"-", -1, true},
    {"Close", 1, true},
};

// Submenus nest by captions, which a package may make circular; deeper
// levels than this are not built.
constexpr int kMaxMenuDepth = 16;

// An entry's bitmap as its menu image: shown in 24-bit colour, the entry's
// transparent colour see-through when the entry asks for it. A bitmap that does
// not decode gives no image.
std::optional<Image> EntryImage(const TZunaMenu& entry) {
    if (entry.Image.empty()) return std::nullopt;
    WindowsBitmap bitmap;
    if (!DecodeWindowsBitmap(entry.Image, bitmap) || bitmap.Empty()) return std::nullopt;
    bool masked = (entry.Flags & kMenuImageTransparent) != 0;
    Argb key = ArgbFromWindowsColor(uint32_t(entry.TransparentColor) & 0xFFFFFFu);
    std::vector<Argb> pixels(bitmap.pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        Argb opaque = bitmap.pixels[i] | kOpaqueBlack;
        pixels[i] = masked && opaque == key ? 0 : opaque;
    }
    return Image(bitmap.width, bitmap.height, std::move(pixels));
}

MenuItem EntryItem(const TZPF& zpf, size_t position, int depth) {
    const TZunaMenu& entry = zpf.Menus[position];
    MenuItem item;
    item.id = int32_t(position) + 1;
    item.caption = entry.Caption;
    item.visible = (entry.Flags & kMenuVisible) != 0;
    item.enabled = (entry.Flags & kMenuEnabled) != 0;
    item.image = EntryImage(entry);
    if (depth >= kMaxMenuDepth) return item;
    // Children are appended walking the entries from the last to the first.
    for (size_t i = zpf.Menus.size(); i-- > 0;) {
        if (zpf.Menus[i].ParentCaption.empty() || zpf.Menus[i].ParentCaption != entry.Caption)
            continue;
        item.children.push_back(EntryItem(zpf, i, depth + 1));
    }
    return item;
}

}  // namespace

const char* BuiltinCaption(BuiltinItem item) {
    return kBuiltins[size_t(item)].caption;
}

MenuModel BuildCharacterMenu(const TZPF& zpf) {
    MenuModel menu;
    bool fromTable = zpf.TextTable.size() >= 8;
    for (int32_t i = 0; i < kBuiltinItemCount; ++i) {
        MenuItem item;
        item.id = kBuiltinMenuIdBase + i;
        item.caption = kBuiltins[i].caption;
        if (fromTable && kBuiltins[i].textEntry >= 0)
            item.caption = zpf.TextTable[size_t(kBuiltins[i].textEntry)];
        item.visible = kBuiltins[i].visible;
        menu.items.push_back(item);
    }
    if (zpf.Menus.empty()) return menu;
    MenuItem separator;
    separator.id = kBuiltinMenuIdBase + kBuiltinItemCount;
    separator.caption = "-";
    menu.items.insert(menu.items.begin(), separator);
    for (size_t i = zpf.Menus.size(); i-- > 0;) {
        if (!zpf.Menus[i].ParentCaption.empty()) continue;
        menu.items.insert(menu.items.begin(), EntryItem(zpf, i, 0));
    }
    return menu;
}

MenuItem* BuiltinMenuItem(MenuModel& menu, BuiltinItem item) {
    return FindMenuItem(menu, kBuiltinMenuIdBase + int32_t(item));
}

int32_t MenuItemIdByName(const MenuModel& menu, const std::string& name) {
    for (int32_t i = 0; i < kBuiltinItemCount; ++i)
        if (kBuiltins[i].textEntry >= 0 && SameName(name, kBuiltins[i].caption))
            return kBuiltinMenuIdBase + i;
    if (SameName(name, "Show")) return kBuiltinMenuIdBase + int32_t(BuiltinItem::Hide);
    // Package entries at any level.
    std::vector<const MenuItem*> stack;
    for (const MenuItem& item : menu.items) stack.push_back(&item);
    while (!stack.empty()) {
        const MenuItem* item = stack.back();
        stack.pop_back();
        if (item->id < kBuiltinMenuIdBase && SameName(item->caption, name)) return item->id;
        for (const MenuItem& child : item->children) stack.push_back(&child);
    }
    return -1;
}

}  // namespace vz
