#include "app/CharacterPartners.h"

#include "expr/SystemState.h"

namespace vz {

void SoundsPartner::PlayFrameSound(const TZunaSound& reference) {
    if (reference.SoundIndex < 0 || size_t(reference.SoundIndex) >= zpf_.Sounds.size()) return;
    sounds.Play(zpf_.Sounds[size_t(reference.SoundIndex)], reference.PlayMode);
}

std::unique_ptr<SoundsPartner> AttachPartners(TfmZuna& zuna) {
    auto balloon = std::make_unique<BalloonPartner>(*zuna.platform.windows, *zuna.platform.painter);
    SystemState().OwnWindows.push_back(int64_t(balloon->hint.Window().Id()));
    zuna.Balloon = std::move(balloon);
    auto sounds = std::make_unique<SoundsPartner>(*zuna.Package, zuna.platform.audio);
    zuna.Sounds = sounds.get();
    return sounds;
}

}  // namespace vz
