#pragma once
// Decoders that turn a sound file into 16-bit PCM for the mixer: WAVE and
// the other sample formats, MPEG audio, tracker modules and MIDI (rendered
// with a General MIDI sound font). Each takes the whole file in memory, so
// the same entry points serve files and data embedded in a package.
//
// Every failure is an EAudioError with a message for the user: unreadable
// or corrupt data, a format no device can play, a missing sound font.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace vz {

class EAudioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Larger files are refused rather than read into memory.
constexpr size_t kMaxAudioFileBytes = size_t(256) << 20;
// Sample rates a decoded file may have.
constexpr uint32_t kMinAudioRate = 1000;
constexpr uint32_t kMaxAudioRate = 384000;
// The rate modules and MIDI are rendered at.
constexpr uint32_t kRenderRate = 44100;

class IAudioDecoder {
public:
    virtual ~IAudioDecoder() = default;
    // Always 16-bit, mono or stereo, at a rate within the limits above.
    virtual AudioStreamFormat Format() const = 0;
    // Frames in the whole file.
    virtual int64_t LengthFrames() const = 0;
    // Decodes up to `frames` frames; fewer only at the end, 0 past it.
    virtual size_t Read(int16_t* out, size_t frames) = 0;
    // Moves to a frame (clamped into the file).
    virtual void Seek(int64_t frame) = 0;
    virtual int64_t Position() const = 0;
};

// WAVE, AIFF, FLAC, Ogg and the other formats the sample-file library knows.
std::unique_ptr<IAudioDecoder> OpenSampleDecoder(std::vector<uint8_t> data);
// MPEG audio layers 1 to 3.
std::unique_ptr<IAudioDecoder> OpenMpegDecoder(std::vector<uint8_t> data);
// Tracker modules (MOD, S3M, XM, IT and their relatives), played once.
std::unique_ptr<IAudioDecoder> OpenModuleDecoder(std::vector<uint8_t> data);
// Standard MIDI files rendered with the sound font at soundFont.
std::unique_ptr<IAudioDecoder> OpenMidiDecoder(std::vector<uint8_t> data,
                                               const std::string& soundFont);

// The whole file; EAudioError when it cannot be read or is too large.
std::vector<uint8_t> ReadAudioFile(const std::string& path);

// The first General MIDI sound font found in the system's sound-font
// folders; empty when there is none.
std::string FindSoundFont();
// The message when no sound font is installed.
extern const char* const kNoSoundFontMessage;

// Seconds of a standard MIDI file from its events and tempo changes;
// EAudioError when the file is not one.
double MidiDurationSeconds(const uint8_t* data, size_t size);

}  // namespace vz
