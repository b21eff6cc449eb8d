#pragma once
// Puts what the speech balloon and the package's sounds report into the
// simulated desktop's trace:
//   balloon {text, x, y}   a balloon shown (text as shown, bottom-left corner)
//   balloon_hide           a visible balloon hidden
//   sound {name, mode}     a package sound handed to a player, play mode 1-4
//   sound_stop             the package's sounds all stopped
#include "display/uKVHint.h"
#include "media/PackageSounds.h"
#include "platform/sim/TraceWriter.h"
#include "script/CharacterSpeech.h"

namespace vz::sim {

// The trace must outlive the balloon and the sounds (or their hooks).
void TraceBalloon(TKVHint& balloon, TraceWriter& trace);
void TraceSounds(PackageSounds& sounds, TraceWriter& trace);
// Both, for a character window's speech.
inline void TraceSpeech(CharacterSpeech& speech, TraceWriter& trace) {
    TraceBalloon(speech.Hint(), trace);
    TraceSounds(speech.Sounds(), trace);
}

}  // namespace vz::sim
