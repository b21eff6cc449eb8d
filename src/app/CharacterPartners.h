#pragma once
// The character window's standard partners for a launcher: the speech
// balloon and the package's sound players (one speech object the window owns
// through its Balloon), and the balloon's window among the program's own
// windows, so the active-window search passes over it.
#include <memory>

#include "script/CharacterSpeech.h"
#include "script/uZuna.h"

namespace vz {

// What a caller may keep to watch the partners (for example to trace them).
class SoundsPartner {
public:
    explicit SoundsPartner(TCharacterSpeech& speech) : speech(speech) {}
    TCharacterSpeech& speech;
};

// Installs the window's speech; the returned handle does not own it.
std::unique_ptr<SoundsPartner> AttachPartners(TfmZuna& zuna);

}  // namespace vz
