#pragma once
// Sound output on SDL2: one device, 44100 Hz 16-bit stereo, mixed here. The
// sound effect is one sound at a time in the whole process, looped or not;
// its WAVE image is decoded and converted to the device's format when it
// starts, so the caller's memory is not needed while it plays. Streams are
// rings played round at their own rate (resampled linearly) and volume. The
// device is opened for the first sound or stream and closed again after a
// few quiet seconds: an open device keeps the audio system (and its thread)
// busy even in silence.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Audio.h"

class QTimer;

namespace vz::qt {

class QtAudio : public IAudioOutput {
public:
    QtAudio();
    ~QtAudio() override;
    bool PlayWave(const uint8_t* data, size_t size, bool loop) override;
    void Stop() override;
    bool IsPlaying() override;
    int32_t DeviceCount() override;
    std::unique_ptr<IAudioStream> OpenStream(const AudioStreamFormat& format,
                                             size_t ringBytes) override;

    // Whether the output device is open (tests check it closes when quiet).
    bool DeviceOpen() const { return device_ != 0; }
    // How long the device stays open after the last sound ended.
    static constexpr int kQuietCloseMs = 3000;

    static constexpr int kDeviceRate = 44100;
    static constexpr int kDeviceChannels = 2;

private:
    friend class QtAudioStream;
    bool Busy();
    void StreamStarted();
    void StreamStopped();
    bool OpenDevice();
    void CloseDevice();
    // Checks again for silence after `ms`; closes the device when quiet.
    void CloseWhenQuiet(int ms);
    static void Feed(void* self, uint8_t* stream, int len);

    bool initTried_ = false;
    bool initOk_ = false;
    uint32_t device_ = 0;
    int deviceFreq_ = 0;
    uint16_t deviceFormat_ = 0;
    uint8_t deviceChannels_ = 0;
    std::mutex mutex_;  // guards the sound and the streams shared with the audio thread
    std::vector<class QtAudioStream*> streams_;
    std::vector<int32_t> mix_;
    std::vector<uint8_t> sound_;
    size_t position_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    std::unique_ptr<QTimer> quiet_;
};

}  // namespace vz::qt
