#pragma once
// The partners a character window talks to in the player: its speech balloon
// (TKVHint) and the player of its package's sounds (TPackageSounds), behind
// the window's ports.
#include <memory>

#include "display/uKVHint.h"
#include "media/PackageSounds.h"
#include "script/CharacterPorts.h"

namespace vz {

class TfmZuna;

class HintBalloon : public ICharacterBalloon {
public:
    HintBalloon(IWindowFactory& windows, IPainter& painter) : hint_(windows, painter) {}
    void Show(const std::string& text, int32_t x, int32_t y) override { hint_.Show(text, x, y); }
    void Hide() override { hint_.Hide(); }
    bool IsVisible() const override { return hint_.IsVisible(); }
    void MoveBy(int32_t dx, int32_t dy) override { hint_.MoveBy(dx, dy); }
    void SetStayOnTop(bool on) override { hint_.SetStayOnTop(on); }
    void Reshape() override { hint_.ReapplyRegion(); }
    TKVHint& Hint() { return hint_; }

private:
    TKVHint hint_;
};

class PackageSoundPort : public ICharacterSounds {
public:
    PackageSoundPort(TZPF& zpf, IAudioOutput* audio) : zpf_(zpf), sounds_(zpf, audio) {}
    void PlayFrameSound(const TZunaSound& reference) override;
    void StopFrameSounds() override { sounds_.StopForeground(); }
    void StopAll() override { sounds_.StopAll(); }
    TPackageSounds& Sounds() { return sounds_; }

private:
    TZPF& zpf_;
    TPackageSounds sounds_;
};

// Gives a character its balloon and, unless it has one, a sound port owned
// by the returned object (which must live as long as the character).
std::unique_ptr<PackageSoundPort> AttachPlayerPartners(TfmZuna& character);

}  // namespace vz
