#pragma once
// TPlayerWave: plays one WAVE sound through the platform's wave output, from
// a file, from a named resource or from a complete WAVE image in memory, once
// or looped. The platform sounds one wave at a time in the whole process:
// starting one replaces whatever sounds, the background loop included.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/WireStream.h"
#include "platform/Audio.h"

namespace vz {

enum class TWhereWave : uint8_t { wwInFile, wwInResource, wwInRAM };

class TPlayerWave {
public:
    explicit TPlayerWave(IAudioOutput* audio) : audio_(audio) {}

    // A file path (wwInFile) or a resource name (wwInResource).
    std::string WaveName;
    TWhereWave WhereWave = TWhereWave::wwInFile;
    bool Loop = false;
    // The platform always plays in the background; a synchronous play is not
    // offered by it and behaves the same.
    bool Async = false;

    // The WAVE image for wwInRAM. The memory stays the caller's and must live
    // while the sound plays.
    void SetMemory(const uint8_t* data, size_t size) {
        memory_ = data;
        memorySize_ = size;
    }

    // Starts the sound; false when the platform refused it (no device, not a
    // WAVE image, a file that cannot be read). The player has no resources
    // of its own, so wwInResource always fails.
    bool PlayWave();
    // Stops whatever wave sounds. True when there is an output to stop.
    bool StopWave();

private:
    IAudioOutput* audio_;
    const uint8_t* memory_ = nullptr;
    size_t memorySize_ = 0;
    Bytes fileData_;  // a wwInFile sound, kept while it plays
};

}  // namespace vz
