// MIDI files on untrusted bytes: the timing walk over events and tempo
// changes, then the renderer with the installed sound font (when there is
// one; loading it once per process keeps inputs quick enough).
#include "AudioFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vz;
    try {
        MidiDurationSeconds(data, size);
    } catch (const EAudioError&) {
        return 0;
    }
    static const std::string font = FindSoundFont();
    return fuzz::DecodeBounded(data, size,
                               [](std::vector<uint8_t> bytes) { return OpenMidiDecoder(std::move(bytes), font); });
}
