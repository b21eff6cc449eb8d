#pragma once
// Sound output. Two uses share one device:
//  - the package's sound effects: one WAVE image at a time in the whole
//    process, as the simple system sound call of the original platform;
//  - any number of PCM streams (music, decoded sound files), each a ring
//    buffer that the device plays round and round while it is started; the
//    owner keeps the ring topped up ahead of the play cursor, as with a
//    hardware secondary buffer.
// The device mixes everything itself.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace vz {

// Interleaved signed 16-bit PCM.
struct AudioStreamFormat {
    uint32_t sampleRate = 44100;
    uint16_t channels = 2;  // 1 or 2
    size_t FrameBytes() const { return size_t(channels) * 2; }
};

// Attenuation in hundredths of a decibel: 0 full volume, kSilentVolume mute.
constexpr int32_t kFullVolume = 0;
constexpr int32_t kSilentVolume = -10000;

class IAudioStream {
public:
    virtual ~IAudioStream() = default;
    // Copies bytes into the ring at a byte offset; a write past the ring's
    // end is cut there. Safe while the device plays.
    virtual void Write(size_t offset, const uint8_t* data, size_t size) = 0;
    virtual size_t RingBytes() const = 0;
    // Plays from the current cursor, wrapping round the ring.
    virtual void Start() = 0;
    // Stops and rewinds the cursor to the ring's start.
    virtual void Stop() = 0;
    virtual bool Started() const = 0;
    // The byte offset (whole frames) of the next frame to be heard.
    virtual size_t PlayCursor() = 0;
    // Frames heard since the stream was opened: the clock of what played.
    virtual int64_t FramesPlayed() = 0;
    virtual void SetVolume(int32_t hundredthsDb) = 0;
    // Rate at which the ring is played (the stream's own unless changed).
    virtual uint32_t PlaybackRate() const = 0;
};

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    // Plays a complete WAVE file image (RIFF header and data) from memory,
    // asynchronously, replacing whatever effect sounds now. The memory must
    // stay alive while the sound plays. False when the data is not a
    // playable WAVE image or there is no device; nothing sounds then.
    virtual bool PlayWave(const uint8_t* data, size_t size, bool loop) = 0;
    // Stops the sound effect (streams go on).
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    // Number of wave output devices (0: the machine cannot play sound).
    virtual int32_t DeviceCount() = 0;
    // A new stopped stream with a silent ring of ringBytes (whole frames);
    // null when there is no device or the format is not playable.
    virtual std::unique_ptr<IAudioStream> OpenStream(const AudioStreamFormat& format,
                                                     size_t ringBytes) = 0;
};

}  // namespace vz
