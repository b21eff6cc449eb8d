#pragma once
// What the character window talks to beyond the platform: its speech balloon,
// the player of the package's sounds, and an observer of what the character
// does (the headless player writes it as a trace). Each is optional; the
// window works without it.
#include <cstdint>
#include <string>

#include "package/ZunaSound.h"
#include "platform/Menus.h"

namespace vz {

class ICharacterBalloon {
public:
    virtual ~ICharacterBalloon() = default;
    // Shows text with the balloon's top-left at the screen point (x, y).
    virtual void Show(const std::string& text, int32_t x, int32_t y) = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    // Follows the character: moves by the character's own move.
    virtual void MoveBy(int32_t dx, int32_t dy) = 0;
    virtual void SetStayOnTop(bool on) = 0;
    // Applies the balloon's shape again (its window was recreated).
    virtual void Reshape() = 0;
};

class ICharacterSounds {
public:
    virtual ~ICharacterSounds() = default;
    // A frame's sound reference, when the frame player decided it sounds now.
    virtual void PlayFrameSound(const TZunaSound& reference) = 0;
    // Stops the players frames started (a background loop keeps playing).
    virtual void StopFrameSounds() = 0;
    // Stops every package sound (Mute, Hide, Stop Sounds).
    virtual void StopAll() = 0;
    // The last package sound of that name (ignoring case) with play mode 1
    // to 4; false when there is none.
    virtual bool PlaySoundByName(const std::string& name, int32_t mode) {
        (void)name, (void)mode;
        return false;
    }
};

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
