#pragma once
// The character's speech and sound partners: its speech balloon, the players
// of its package's sounds, and how long the balloon stays. Both partners are
// optional; the character works without them.
#include <cstdint>
#include <memory>
#include <string>

#include "package/ZunaSound.h"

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
};

class CharacterVoice {
public:
    // The balloon is owned from now on; the sounds (often the same object as
    // the balloon) live as long as it.
    void SetBalloon(std::unique_ptr<ICharacterBalloon> balloon) { balloon_ = std::move(balloon); }
    void SetSounds(ICharacterSounds* sounds) { sounds_ = sounds; }
    ICharacterBalloon* Balloon() const { return balloon_.get(); }
    ICharacterSounds* Sounds() const { return sounds_; }

    // Shows text at (x, y); it hides after `ticks` ticks of the character's
    // clock (a balloon of 0 ticks hides at the next one), -1: until hidden.
    void Say(const std::string& text, int32_t x, int32_t y, int32_t ticks) {
        if (balloon_) balloon_->Show(text, x, y);
        ticks_ = ticks;
    }
    // Ticks left before the balloon hides; -1 when it does not count down.
    int32_t Countdown() const { return ticks_; }
    void SetCountdown(int32_t ticks) { ticks_ = ticks; }
    // One tick of the character's clock.
    void Tick() {
        if (ticks_ < 0) return;
        --ticks_;
        if (ticks_ < 0 && balloon_) balloon_->Hide();
    }
    // Hides the balloon and ends its countdown.
    void Silence() {
        HideBalloon();
        ticks_ = -1;
    }
    void HideBalloon() {
        if (balloon_) balloon_->Hide();
    }
    // The character moved by (dx, dy): a shown balloon goes with it.
    void FollowMove(int32_t dx, int32_t dy) {
        if (balloon_ && balloon_->IsVisible()) balloon_->MoveBy(dx, dy);
    }
    void SetStayOnTop(bool on) {
        if (balloon_) balloon_->SetStayOnTop(on);
    }
    // The windows were recreated: a counting balloon needs its shape again.
    void Reshape() {
        if (ticks_ >= 0 && balloon_) balloon_->Reshape();
    }

    void PlayFrameSound(const TZunaSound& reference) {
        if (sounds_) sounds_->PlayFrameSound(reference);
    }
    void StopFrameSounds() {
        if (sounds_) sounds_->StopFrameSounds();
    }
    void StopAllSounds() {
        if (sounds_) sounds_->StopAll();
    }

private:
    std::unique_ptr<ICharacterBalloon> balloon_;
    ICharacterSounds* sounds_ = nullptr;
    int32_t ticks_ = -1;
};

}  // namespace vz
