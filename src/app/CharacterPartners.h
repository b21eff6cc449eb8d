#pragma once
// The character window's standard partners for a launcher: the speech
// balloon and the package's sound players (one speech object the window owns
// through its Balloon), and the balloon's window among the program's own
// windows, so the active-window search passes over it.
#include "script/CharacterSpeech.h"
#include "script/uZuna.h"

namespace vz {

// Returns the speech the window now owns (callers may watch it, say to trace).
CharacterSpeech& AttachPartners(TfmZuna& zuna);

}  // namespace vz
