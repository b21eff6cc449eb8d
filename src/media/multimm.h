#pragma once
// The media player: plays one music or sound file at a time through the back
// end that suits its kind, behind one set of operations (open, open from
// memory, play, stop, close, position, length, seek), and loops the back
// ends that cannot loop by themselves with a one-second check.
//
// Back ends: the general player (MIDI, and the fall-back for MPEG audio), a
// mixer channel per opened WAVE file, the MPEG decoder player and the module
// player. All of them play through the mixer.
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/ModPlugPlayer.h"
#include "media/dsmixer.h"

namespace vz {

// Device kinds.
constexpr uint16_t kDeviceNone = 0;
constexpr uint16_t kDeviceMidi = 4096;
constexpr uint16_t kDeviceWave = 4097;
constexpr uint16_t kDeviceMpeg = 4098;
constexpr uint16_t kDeviceMod = 4099;
constexpr uint16_t kDeviceItz = 4100;
constexpr uint16_t kDeviceS3m = 4101;
constexpr uint16_t kDeviceXm = 4102;
constexpr uint16_t kDeviceMpp = 4103;
constexpr uint16_t kDeviceFallback = 4104;

// The device kind for a file name's extension (0 for none of ours).
uint16_t DeviceKindOf(const std::string& fileName);
// The device kind of a package sound kind; 0 leaves the player's kind as it is.
uint16_t DeviceKindOfSound(uint16_t soundKind);

class MyMediaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const char* const kDeviceNotAssigned;
extern const char* const kOpenMediaFailed;

// Decoder error codes.
constexpr int32_t kDecoderOutputFailure = 6;
constexpr int32_t kDecoderLoadFailure = 10;
constexpr int32_t kDecoderNotInitialized = 11;
// The message for a decoder error code ("Unknown decoder error" beyond the table).
std::string DecoderErrorText(int32_t code);

class ESoundPlayerException : public std::runtime_error {
public:
    explicit ESoundPlayerException(int32_t code) : std::runtime_error(DecoderErrorText(code)), code_(code) {}
    int32_t Code() const { return code_; }

private:
    int32_t code_;
};

// Opens a decoder for file data; throws EAudioError.
using DecoderFactory = std::function<std::unique_ptr<IAudioDecoder>(std::vector<uint8_t> data)>;

// The MPEG decoder player. Positions and sizes are in milliseconds.
class TSoundPlayer {
public:
    static constexpr int32_t kStatePlaying = 4;
    static constexpr int32_t kStateStopped = 0;
    static constexpr const char* kOutputMMSystem = "omMMSystem";

    TSoundPlayer(TDSMixer& mixer, DecoderFactory decoder) : mixer_(mixer), decoder_(std::move(decoder)) {}
    ~TSoundPlayer();

    std::string InputName;
    std::string OutputMode = kOutputMMSystem;

    // Code 10 when there is no decoder to bind.
    void Initialize();
    void DeInitialize();
    bool Initialized() const { return initialized_; }
    // True when the input could be decoded.
    bool Open();
    bool IsOpen() const { return bool(pending_) || channel_ != nullptr; }
    int32_t State() const;
    // Code 5 when nothing is open, 6 when the sound device fails.
    void Start();
    void Stop();
    void Close();
    int64_t Position();
    int64_t Size() const;
    void SetPosition(int64_t ms);
    // Data to decode instead of reading InputName.
    void SetInputData(std::vector<uint8_t> data) { inputData_ = std::move(data); }

private:
    void Require() const;

    TDSMixer& mixer_;
    DecoderFactory decoder_;
    bool initialized_ = false;
    std::vector<uint8_t> inputData_;
    std::unique_ptr<IAudioDecoder> pending_;
    TDSMixerChannel* channel_ = nullptr;
};

// What the media player decodes with; tests may replace entries.
struct MediaDecoders {
    DecoderFactory sample = [](std::vector<uint8_t> d) { return OpenSampleDecoder(std::move(d)); };
    DecoderFactory mpeg = [](std::vector<uint8_t> d) { return OpenMpegDecoder(std::move(d)); };
    DecoderFactory module = [](std::vector<uint8_t> d) { return OpenModuleDecoder(std::move(d)); };
    // Empty: looked up in the system's sound-font folders at each MIDI open.
    std::string soundFont;
};

class TMyMediaPlayer {
public:
    TMyMediaPlayer(IAudioOutput* audio, ITimers& timers, IClock& clock, MediaDecoders decoders = {});
    ~TMyMediaPlayer();
    TMyMediaPlayer(const TMyMediaPlayer&) = delete;
    TMyMediaPlayer& operator=(const TMyMediaPlayer&) = delete;

    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name);
    uint16_t DeviceKind() const { return deviceKind_; }
    void SetDeviceKind(uint16_t kind) { deviceKind_ = kind; }
    bool Loop = false;

    void Open();
    // Plays data of the kind already set (a package's embedded music);
    // every error is swallowed and nothing plays.
    void OpenFromMemory(const uint8_t* data, size_t size);
    void Play();
    void Stop();
    void Close();
    int64_t Position();
    int64_t Length();
    void SeekTo(int64_t position);
    // The one-second loop check (the loop timer's work).
    void LoopCheck();
    bool LoopTimerEnabled() const;

    TDSMixer& Mixer() { return *mixer_; }
    TModPlugPlayer* ModulePlayer() { return module_.get(); }

    // Each operation that reaches a back end: op is "open", "play", "stop",
    // "close" or "loop".
    std::function<void(uint16_t kind, const std::string& file, const std::string& op)> OnMusic;
    // Why embedded music could not be prepared (OpenFromMemory keeps quiet
    // otherwise): a damaged file, no sound font, no device.
    std::function<void(const std::string& file, const std::string& message)> OnOpenError;

private:
    bool IsModule() const { return deviceKind_ >= kDeviceMod && deviceKind_ <= kDeviceMpp; }
    bool IsGeneral() const { return deviceKind_ == kDeviceMidi || deviceKind_ == kDeviceFallback; }
    std::vector<uint8_t> Source() const;
    void OpenGeneral();
    void OpenMpeg();
    void PlayMpeg(int attempt);
    void FreeGeneral();
    void Notify(const char* op);
    std::string Extension() const;

    std::unique_ptr<TDSMixer> mixer_;
    MediaDecoders decoders_;
    std::string fileName_;
    std::vector<uint8_t> memory_;
    bool fromMemory_ = false;
    uint16_t deviceKind_ = kDeviceNone;
    bool generalOpen_ = false;
    TDSMixerChannel* general_ = nullptr;
    std::unique_ptr<TModPlugPlayer> module_;
    std::unique_ptr<TSoundPlayer> mpeg_;
    std::unique_ptr<IRepeatingTimer> loopTimer_;
};

}  // namespace vz
