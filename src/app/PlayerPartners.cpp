/*
 * Gives a character its player-side balloon and sound port, and plays a frame's sound by looking
 * up its index in the package's sound list.
 */
#include "app/PlayerPartners.h"

#include "script/uZuna.h"

namespace vz {

void PackageSoundPort::PlayFrameSound(const TZunaSound& reference) {
    // A negative index or one past the end of the package's sounds plays nothing and raises no
    // error.
    if (reference.SoundIndex < 0 || size_t(reference.SoundIndex) >= zpf_.Sounds.size()) return;
    sounds_.Play(zpf_.Sounds[size_t(reference.SoundIndex)], reference.PlayMode);
}

std::unique_ptr<PackageSoundPort> AttachPlayerPartners(TfmZuna& character) {
    if (!character.Balloon && character.platform.windows && character.platform.painter)
        character.Balloon =
            std::make_unique<HintBalloon>(*character.platform.windows, *character.platform.painter);
    // A character that already has sounds keeps them and gets no new port, so the caller then
    // holds nothing.
    if (character.Sounds) return nullptr;
    auto port = std::make_unique<PackageSoundPort>(*character.Package, character.platform.audio);
    character.Sounds = port.get();
    return port;
}

}  // namespace vz
