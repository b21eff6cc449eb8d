#pragma once
// Puts what the mixer and the media players report into the simulated
// desktop's trace:
//   channel {n, file, op}        a mixer channel: create, play, stop, end
//                                (its sound ran out), free; n its position
//   music {kind, file, op, bg}   a media player operation: open, play, stop,
//                                close, loop (the loop check restarted it);
//                                kind the device kind, bg the background player
//   music_error {file, message}  embedded music that could not be prepared
#include "media/PackageMusic.h"
#include "media/dsmixer.h"
#include "platform/sim/TraceWriter.h"

namespace vz::sim {

// The trace must outlive the mixer or the music part (or their hooks).
void TraceMixer(TDSMixer& mixer, TraceWriter& trace);
void TraceMusic(PackageMusic& music, TraceWriter& trace);

}  // namespace vz::sim
