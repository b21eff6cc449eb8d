/*
 * One object serves as the window's balloon, forwarding to a hint window, and as its sounds,
 * forwarding to PackageSounds. InstallCharacterSpeech builds it from the window's platform, points
 * its music at the window's music, sends sound errors to the window's report and hands the window
 * the sounds pointer and ownership.
 */
#include "script/CharacterSpeech.h"

#include "script/uZuna.h"

namespace vz {

CharacterSpeech::CharacterSpeech(IWindowFactory& windows, IPainter& painter, TZPF& zpf,
                                   IAudioOutput* audio)
    : zpf_(zpf), hint_(windows, painter), sounds_(zpf, audio) {}

CharacterSpeech::~CharacterSpeech() {
    hint_.Hide();
}

void CharacterSpeech::PlayFrameSound(const TZunaSound& reference) {
    // An index outside the package's sounds plays nothing.
    if (reference.SoundIndex < 0 || size_t(reference.SoundIndex) >= zpf_.Sounds.size()) return;
    try {
        sounds_.Play(zpf_.Sounds[size_t(reference.SoundIndex)], reference.PlayMode);
    } catch (const std::exception& e) {
        if (OnSoundError) OnSoundError(e.what());
    }
}

CharacterSpeech& InstallCharacterSpeech(TfmZuna& zuna) {
    const Platform& platform = zuna.platform();
    auto speech = std::make_unique<CharacterSpeech>(*platform.windows, *platform.painter,
                                                     zuna.Package(), platform.audio);
    CharacterSpeech& result = *speech;
    result.Sounds().Media = &zuna.Music();
    result.OnSoundError = [&zuna](const std::string& message) { zuna.ReportSoundError(message); };
    // The reference stays valid after the move below, since the object lives on the heap.
    zuna.Voice().SetSounds(&result);
    zuna.Voice().SetBalloon(std::move(speech));
    return result;
}

}  // namespace vz
