#pragma once
// Wave output on SDL2: one sound at a time in the whole process, looped or
// not. The WAVE image is decoded and converted to the device's format when it
// starts, so the caller's memory is not needed while it plays.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/Audio.h"

namespace vz::qt {

class QtAudio : public IAudioOutput {
public:
    QtAudio();
    ~QtAudio() override;
    bool PlayWave(const uint8_t* data, size_t size, bool loop) override;
    void Stop() override;
    bool IsPlaying() override;
    int32_t DeviceCount() override;

private:
    bool OpenDevice();
    static void Feed(void* self, uint8_t* stream, int len);

    bool initTried_ = false;
    bool initOk_ = false;
    uint32_t device_ = 0;
    int deviceFreq_ = 0;
    uint16_t deviceFormat_ = 0;
    uint8_t deviceChannels_ = 0;
    std::mutex mutex_;  // guards the sound shared with the audio thread
    std::vector<uint8_t> sound_;
    size_t position_ = 0;
    bool loop_ = false;
    bool playing_ = false;
};

}  // namespace vz::qt
