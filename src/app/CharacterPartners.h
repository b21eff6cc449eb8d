#pragma once
// The character window's standard partners: the speech balloon and the
// package's sound players, behind the interfaces the window talks to.
#include <memory>

#include "display/uKVHint.h"
#include "media/PackageSounds.h"
#include "script/uZuna.h"

namespace vz {

class BalloonPartner : public ICharacterBalloon {
public:
    BalloonPartner(IWindowFactory& windows, IPainter& painter) : hint(windows, painter) {}
    void Show(const std::string& text, int32_t x, int32_t y) override { hint.Show(text, x, y); }
    void Hide() override { hint.Hide(); }
    bool IsVisible() const override { return hint.IsVisible(); }
    void MoveBy(int32_t dx, int32_t dy) override { hint.MoveBy(dx, dy); }
    void SetStayOnTop(bool on) override { hint.SetStayOnTop(on); }
    void Reshape() override { hint.ReapplyRegion(); }
    TKVHint hint;
};

class SoundsPartner : public ICharacterSounds {
public:
    SoundsPartner(TZPF& zpf, IAudioOutput* audio) : zpf_(zpf), sounds(zpf, audio) {}
    void PlayFrameSound(const TZunaSound& reference) override;
    void StopFrameSounds() override { sounds.StopForeground(); }
    void StopAll() override { sounds.StopAll(); }

private:
    TZPF& zpf_;

public:
    TPackageSounds sounds;
};

// Gives the window a balloon and sound players of its own; the sound
// players are owned by the returned object, which must outlive the window's
// use of them.
std::unique_ptr<SoundsPartner> AttachPartners(TfmZuna& zuna);

}  // namespace vz
