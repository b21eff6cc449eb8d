#pragma once
// What the character talks to beyond the platform: its speech balloon and
// the player of the package's sounds (display/CharacterVoice.h), and an
// observer of what the character does (the headless player writes it as a
// trace). Each is optional; the character works without it.
#include <cstdint>
#include <string>

#include "display/CharacterVoice.h"
#include "package/ZunaSound.h"
#include "platform/Menus.h"

namespace vz {

// Everything here is reported after it happened.
class ICharacterEvents {
public:
    virtual ~ICharacterEvents() = default;
    virtual void OnStart() {}
    virtual void OnAnimation(int32_t index, const std::string& name) { (void)index, (void)name; }
    virtual void OnFrame(int32_t anim, int32_t frame, int32_t variant) {
        (void)anim, (void)frame, (void)variant;
    }
    virtual void OnSlot(int32_t slot, int32_t scriptId) { (void)slot, (void)scriptId; }
    virtual void OnTrigger(int32_t trigger, int32_t scriptId) { (void)trigger, (void)scriptId; }
    virtual void OnVariable(const std::string& name, const std::string& value) {
        (void)name, (void)value;
    }
    virtual void OnMenu(const MenuModel& menu) { (void)menu; }
    virtual void OnShow() {}
    virtual void OnHide() {}
    // A script run ended with an error, or a guard stopped it.
    virtual void OnScriptError(const std::string& text) { (void)text; }
    virtual void OnExit() {}
};

}  // namespace vz
