/*
 * Answers Get and Set Property for objects that are not form controls. It works on two views of
 * the same menu entries: the package's entry list (zpf.Menus), where an entry's tag is its
 * position plus one, and the popup menu model, whose items carry that tag as their id and may sit
 * in submenus. Setters change the package entry, the matching menu items or both, and call
 * MenuChanged after the cases that reach the menu model. The sender object uses the entry whose
 * tag the running script's sender carries, once SenderTag has checked that the tag is in range. A
 * sound path is set on each package sound of the given name.
 */
#include "script/ActionsProperties.h"

#include <vector>

#include "data/TextRules.h"
#include "package/uZPF.h"
#include "script/ActionContext.h"
#include "script/CharacterMenuState.h"
#include "script/ScriptRunner.h"
#include "script/TextTemplates.h"

namespace vz {

namespace {

// Menu entry properties (kind 1).
constexpr int32_t kEntryAdd = 0;
constexpr int32_t kEntryCaption = 1;
constexpr int32_t kEntryEnabled = 2;
constexpr int32_t kEntryRemove = 3;
constexpr int32_t kEntryScript = 4;
constexpr int32_t kEntryValue = 5;
constexpr int32_t kEntryVisible = 6;
// Sender menu item properties (kind 3).
constexpr int32_t kSenderCaption = 0;
// Caption (0) serves both reading and writing, while visibility and value have separate read and
// write numbers.
constexpr int32_t kSenderVisibleGet = 8;
constexpr int32_t kSenderVisibleSet = 9;
constexpr int32_t kSenderValueGet = 10;
constexpr int32_t kSenderValueSet = 11;
// Which of an entry's stored values scripts read and write.
constexpr size_t kScriptValueSlot = 2;

// The entry a caption names: the last one in list order; -1 when none.
int32_t EntryByCaption(const TZPF& zpf, const std::string& caption) {
    // Walks from the end so that a repeated caption gives the later entry: with captions A, B, A,
    // caption A gives 2.
    for (size_t i = zpf.Menus.size(); i-- > 0;)
        if (SameName(zpf.Menus[i].Caption, caption)) return int32_t(i);
    return -1;
}

// Every list of items in the menu, submenus included (walked without
// recursion).
std::vector<std::vector<MenuItem>*> ItemLists(MenuModel& menu) {
    // Grows the list of lists while scanning it, so it indexes by i instead of using iterators,
    // because push_back can reallocate the outer vector; each list found is scanned in turn for
    // children.
    std::vector<std::vector<MenuItem>*> lists{&menu.items};
    for (size_t i = 0; i < lists.size(); ++i)
        for (MenuItem& item : *lists[i])
            if (!item.children.empty()) lists.push_back(&item.children);
    return lists;
}

// Applies fn to every item with the id; the lists are not changed meanwhile.
template <class Fn>
void ForEachItem(MenuModel& menu, int32_t id, Fn fn) {
    // fn must not add or remove items, because the list pointers are gathered once before the
    // loop.
    for (std::vector<MenuItem>* list : ItemLists(menu))
        for (MenuItem& item : *list)
            if (item.id == id) fn(item);
}

void RemoveItems(MenuModel& menu, int32_t id) {
    // Removing from a list frees its submenus: take the lists again each time.
    for (bool removed = true; removed;) {
        removed = false;
        for (std::vector<MenuItem>* list : ItemLists(menu)) {
            // erase_if returns how many items it removed, and a removed item takes its children
            // with it, so matches nested under it are never visited afterwards.
            if (std::erase_if(*list, [id](const MenuItem& item) { return item.id == id; }) > 0) {
                removed = true;
                break;
            }
        }
    }
}

// The package entry (its tag) that started the running script; 0 when a
// menu entry did not.
int32_t SenderTag(const ActionContext& z) {
    const ScriptSender& sender = z.runner.Sender();
    if (sender.Kind != SenderKind::MenuItem) return 0;
    // The tag is 1-based into Menus. A tag below 1, or one past the list (for example 5 with four
    // entries), counts as no sender, so callers can index Menus[tag - 1] without checking again.
    if (sender.Tag < 1 || size_t(sender.Tag) > z.package.Menus.size()) return 0;
    return sender.Tag;
}

void SetEntryProperty(ActionContext& z, const std::string& name, int32_t property,
                      const std::string& value) {
    TZPF& zpf = z.package;
    MenuModel& menu = z.menu->Menu;
    // Add ignores name and takes the caption from value. With 3 entries the new one is appended as
    // entry 4, and its menu item gets id 4 and goes to the top of the menu.
    if (property == kEntryAdd) {
        TZunaMenu entry;
        entry.Caption = z.texts.ValueRefText(value);
        zpf.Menus.push_back(entry);
        MenuItem item;
        item.id = int32_t(zpf.Menus.size());
        item.caption = entry.Caption;
        menu.items.insert(menu.items.begin(), item);
        z.commands.MenuChanged();
        return;
    }
    int32_t position = EntryByCaption(zpf, name);
    if (position < 0) return;
    TZunaMenu& entry = zpf.Menus[size_t(position)];
    // Tag = position + 1, which matches the ids Add hands out.
    int32_t tag = position + 1;
    switch (property) {
        case kEntryScript:
            // An unknown script name leaves ScriptId as it was.
            if (TZunaScript* script = zpf.ScriptByName(z.texts.ValueRefText(value)))
                entry.ScriptId = script->Id;
            return;
        case kEntryValue:
            // Script and Value change only package data, so these cases return without calling
            // MenuChanged.
            entry.Stored[kScriptValueSlot] = z.texts.ValueRefNumber(value);
            return;
        case kEntryCaption: {
            std::string caption = z.texts.ValueRefText(value);
            // Only the menu items get the caption here; entry.Caption keeps its old text, unlike
            // the sender's caption setter.
            ForEachItem(menu, tag, [&](MenuItem& item) { item.caption = caption; });
            break;
        }
        case kEntryEnabled: {
            // Any nonzero number counts as on, so -1 enables the item.
            bool on = z.texts.ValueRefNumber(value) != 0;
            ForEachItem(menu, tag, [&](MenuItem& item) { item.enabled = on; });
            break;
        }
        case kEntryVisible: {
            bool on = z.texts.ValueRefNumber(value) != 0;
            ForEachItem(menu, tag, [&](MenuItem& item) { item.visible = on; });
            break;
        }
        case kEntryRemove:
            RemoveItems(menu, tag);
            break;
        // Unknown properties change nothing and skip MenuChanged.
        default:
            return;
    }
    z.commands.MenuChanged();
}

void SetSenderProperty(ActionContext& z, int32_t property, const std::string& value) {
    int32_t tag = SenderTag(z);
    if (tag == 0) return;
    TZunaMenu& entry = z.package.Menus[size_t(tag - 1)];
    MenuModel& menu = z.menu->Menu;
    switch (property) {
        // Sets the caption on the package entry and on every menu item with the tag.
        case kSenderCaption: {
            entry.Caption = z.texts.ValueRefText(value);
            ForEachItem(menu, tag, [&](MenuItem& item) { item.caption = entry.Caption; });
            break;
        }
        case kSenderVisibleSet: {
            // Only a positive number shows the item; 0 or -1 hides it.
            bool on = z.texts.ValueRefNumber(value) > 0;
            ForEachItem(menu, tag, [&](MenuItem& item) { item.visible = on; });
            break;
        }
        case kSenderValueSet:
            entry.Stored[kScriptValueSlot] = z.texts.ValueRefNumber(value);
            return;
        default:
            return;
    }
    z.commands.MenuChanged();
}

}  // namespace

bool IsFormProperty(const ActionContext& z, int32_t kind) {
    // Kind 3 counts as a form property only while both the sender's form name and control name are
    // set.
    if (kind == int32_t(PropertyObject::FormControl)) return true;
    return kind == int32_t(PropertyObject::Sender) && !z.runner.SenderForm().empty() &&
           !z.runner.SenderControl().empty();
}

bool GetMenuProperty(ActionContext& z, int32_t kind, const std::string&, int32_t property,
                     ZunaValue& value) {
    // False hands the request back to the form routing, and value stays untouched.
    if (IsFormProperty(z, kind)) return false;
    // Menu entries and sounds always read 0, as do sender properties that are not listed below.
    value = int32_t(0);
    if (kind != int32_t(PropertyObject::Sender)) return true;
    int32_t tag = SenderTag(z);
    if (tag == 0) return true;
    const TZunaMenu& entry = z.package.Menus[size_t(tag - 1)];
    switch (property) {
        case kSenderCaption:
            value = entry.Caption;
            break;
        case kSenderVisibleGet: {
            // Prefers the live menu item; with no menu, or no item with the tag, it falls back to
            // the entry's kMenuVisible flag.
            const MenuItem* item = z.menu ? FindMenuItem(z.menu->Menu, tag) : nullptr;
            bool visible = item ? item->visible : (entry.Flags & kMenuVisible) != 0;
            value = int32_t(visible ? 1 : 0);
            break;
        }
        case kSenderValueGet:
            value = entry.Stored[kScriptValueSlot];
            break;
        default:
            break;
    }
    return true;
}

bool SetMenuProperty(ActionContext& z, int32_t kind, const std::string& name, int32_t property,
                     const std::string& value) {
    if (IsFormProperty(z, kind)) return false;
    switch (PropertyObject(kind)) {
        case PropertyObject::MenuEntry:
            // Entry and sender setters need the menu model; without one they do nothing but still
            // return true.
            if (z.menu) SetEntryProperty(z, name, property, value);
            break;
        case PropertyObject::PackageSound: {
            std::string path = z.texts.ValueRefText(value);
            // Every sound with the name gets the path, not only the first or the last.
            for (TZunaSound& sound : z.package.Sounds)
                if (SameName(sound.Name, name)) sound.SecondPath = path;
            break;
        }
        case PropertyObject::Sender:
            if (z.menu) SetSenderProperty(z, property, value);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace vz
