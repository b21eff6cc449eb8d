#pragma once
// Wave output for the package's sound effects: one sound at a time in the
// whole process, as the simple system sound call of the original platform.
#include <cstddef>
#include <cstdint>

namespace vz {

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // Plays a complete WAVE file image (RIFF header and data) from memory,
    // asynchronously, replacing whatever sounds now. The memory must stay
    // alive while the sound plays. False when the data is not a playable
    // WAVE image or there is no device; nothing sounds then.
    virtual bool PlayWave(const uint8_t* data, size_t size, bool loop) = 0;
    // Stops whatever sounds.
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // Number of wave output devices (0: the machine cannot play sound).
    virtual int32_t DeviceCount() = 0;
};

}  // namespace vz
