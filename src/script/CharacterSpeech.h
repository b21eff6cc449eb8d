#pragma once
// The speech balloon and the package sounds of one character window, behind
// the window's balloon and sounds ports. One object serves both, owned by the
// window through its Balloon, so the sounds stop before the package whose
// memory they play is freed.
#include <functional>
#include <memory>
#include <string>

#include "display/uKVHint.h"
#include "media/PackageSounds.h"
#include "script/CharacterPorts.h"

namespace vz {

class TfmZuna;

class CharacterSpeech : public ICharacterBalloon, public ICharacterSounds {
public:
    CharacterSpeech(IWindowFactory& windows, IPainter& painter, TZPF& zpf, IAudioOutput* audio);
    ~CharacterSpeech() override;

    TKVHint& Hint() { return hint_; }
    PackageSounds& Sounds() { return sounds_; }

    // ICharacterBalloon: (x, y) is the bottom-left corner of the balloon.
    void Show(const std::string& text, int32_t x, int32_t y) override { hint_.Show(text, x, y); }
    void Hide() override { hint_.Hide(); }
    bool IsVisible() const override { return hint_.IsVisible(); }
    void MoveBy(int32_t dx, int32_t dy) override { hint_.MoveBy(dx, dy); }
    void SetStayOnTop(bool on) override { hint_.SetStayOnTop(on); }
    void Reshape() override { hint_.ReapplyRegion(); }

    // ICharacterSounds: a reference plays the package sound it points at. A
    // sound that fails to play is reported to OnSoundError and does not stop
    // the animation or script that asked for it: a broken music file leaves
    // the character silent, not frozen.
    void PlayFrameSound(const TZunaSound& reference) override;
    void StopFrameSounds() override { sounds_.StopForeground(); }
    void StopAll() override { sounds_.StopAll(); }

    std::function<void(const std::string& message)> OnSoundError;

private:
    TZPF& zpf_;
    TKVHint hint_;
    PackageSounds sounds_;
};

// Gives the window its balloon and its sounds (the music kinds play on the
// character's music part); returns them for callers that
// want to watch them (the simulated desktop's trace).
CharacterSpeech& InstallCharacterSpeech(TfmZuna& zuna);

}  // namespace vz
