// Look-ups over the package's collections.
#include <type_traits>
#include <utility>

#include "data/TextRules.h"
#include "package/uZPF.h"

namespace vz {

namespace {

// Returns a pointer to the element, or null for a negative or too-large index. Item is the element
// type, so for lists of owning pointers the caller gets a pointer to the owner and calls get()
// itself.
template <typename List>
auto* At(List& list, int32_t index) {
    using Item = std::remove_reference_t<decltype(*list.begin())>;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return static_cast<Item*>(nullptr);
    return &list[static_cast<size_t>(index)];
}

}  // namespace

TZunaEvent* TZPF::AnimationAt(int32_t index) {
    return At(Animations, index);
}

// Searches from the end, so when several names match, the last one wins; -1 when none does.
int32_t TZPF::AnimationIndexByName(const std::string& name) const {
    for (size_t i = Animations.size(); i-- > 0;)
        if (SameName(Animations[i].Name, name)) return static_cast<int32_t>(i);
    return -1;
}

TZunaScript* TZPF::ScriptAt(int32_t index) {
    auto* slot = At(Scripts, index);
    return slot ? slot->get() : nullptr;
}

// Forwards to the const overload so that both share one loop.
TZunaScript* TZPF::ScriptById(int32_t id) {
    return const_cast<TZunaScript*>(std::as_const(*this).ScriptById(id));
}

const TZunaScript* TZPF::ScriptById(int32_t id) const {
    // A negative id never matches, even if a script stores one.
    if (id < 0) return nullptr;
    for (const auto& script : Scripts)
        if (script->Id == id) return script.get();
    return nullptr;
}

TZunaScript* TZPF::ScriptByName(const std::string& name) {
    for (size_t i = Scripts.size(); i-- > 0;)
        if (SameName(Scripts[i]->Name, name)) return Scripts[i].get();
    return nullptr;
}

TZunaScript* TZPF::SlotScript(int32_t position, int32_t slot) {
    TZunaEvent* animation = AnimationAt(position);
    if (!animation || slot < 0) return nullptr;
    auto s = static_cast<size_t>(slot);
    // The slot must be below both StoredSlots and the size of Slots: with StoredSlots 4 and 6
    // slots, slot 5 gives null.
    if (s >= animation->StoredSlots || s >= animation->Slots.size()) return nullptr;
    return ScriptById(animation->Slots[s]);
}

TZunaVariable* TZPF::VariableAt(int32_t index) {
    auto* slot = At(Variables, index);
    return slot ? slot->get() : nullptr;
}

// Searches from the start, so the first variable with the id wins, unlike the name look-ups.
TZunaVariable* TZPF::VariableById(int32_t id) {
    int32_t index = VariableIndexById(id);
    return index < 0 ? nullptr : Variables[static_cast<size_t>(index)].get();
}

int32_t TZPF::VariableIndexById(int32_t id) const {
    for (size_t i = 0; i < Variables.size(); ++i)
        if (Variables[i]->Id == id) return static_cast<int32_t>(i);
    return -1;
}

TZunaVariable* TZPF::VariableByName(const std::string& name) {
    for (size_t i = Variables.size(); i-- > 0;)
        if (SameName(Variables[i]->Name, name)) return Variables[i].get();
    return nullptr;
}

// `index` is optional; when it is given, it is set to -1 if no caption matches.
TZunaMenu* TZPF::MenuByCaption(const std::string& caption, int32_t* index) {
    for (size_t i = Menus.size(); i-- > 0;) {
        if (SameName(Menus[i].Caption, caption)) {
            if (index) *index = static_cast<int32_t>(i);
            return &Menus[i];
        }
    }
    if (index) *index = -1;
    return nullptr;
}

TZunaForm* TZPF::FormAt(int32_t index) {
    auto* slot = At(Forms, index);
    return slot ? slot->get() : nullptr;
}

TZunaForm* TZPF::FormById(int32_t id) {
    if (id < 0) return nullptr;
    for (const auto& form : Forms)
        if (form->Id == id) return form.get();
    return nullptr;
}

TZunaForm* TZPF::FormByName(const std::string& name) {
    // The query is upper-cased and then compared exactly, so only a stored name that equals the
    // upper-cased text matches.
    std::string upper = UpperText(name);
    for (size_t i = Forms.size(); i-- > 0;)
        if (Forms[i]->Name == upper) return Forms[i].get();
    return nullptr;
}

}  // namespace vz
