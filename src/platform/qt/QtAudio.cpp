/*
 * Plays sound through one SDL audio device that is opened on demand. The device carries a single
 * sound effect plus any number of PCM streams. Feed sums them in 32 bits on SDL's audio thread and
 * clamps the result to 16 bits. Each stream is a ring buffer that the caller fills with Write;
 * MixInto reads it at the stream's own rate and resamples it to the device rate by linear
 * interpolation with a fixed-point phase. QtAudio and its streams share mutex_, which guards every
 * field the audio thread reads. A single-shot timer closes the device after a quiet spell and
 * rearms itself while anything still plays; starting a sound or a stream reopens the device.
 */
#include "platform/qt/QtAudio.h"

#include <QTimer>
#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace vz::qt {

namespace {
constexpr int32_t kUnityGain = 1 << 16;
// Turns hundredths of a decibel into a 16.16 gain, 65536 * 10^(dB/20). Example: -600 (-6 dB) gives
// lround(65536 * 0.5012) = 32846, about half volume.
int32_t GainOf(int32_t hundredthsDb) {
    if (hundredthsDb >= kFullVolume) return kUnityGain;
    if (hundredthsDb <= kSilentVolume) return 0;
    return int32_t(std::lround(kUnityGain * std::pow(10.0, hundredthsDb / 2000.0)));
}
constexpr uint32_t kMinStreamRate = 1000;
constexpr uint32_t kMaxStreamRate = 384000;
// Fraction bits of a stream's read position between two of its frames.
constexpr int kPhaseBits = 32;
}  // namespace

class QtAudioStream : public IAudioStream {
    friend class QtAudio;

public:
    // ring_ holds 16-bit samples, hence half the byte count. step_ is the number of source frames
    // per device frame in 32.32 fixed point: a stream at half the device rate gets 0x80000000 and
    // advances one frame every two device frames.
    QtAudioStream(QtAudio& device, const AudioStreamFormat& format, size_t ringBytes)
        : device_(device), format_(format), ring_(ringBytes / 2, 0),
          step_((uint64_t(format.sampleRate) << kPhaseBits) / QtAudio::kDeviceRate) {}
    // Leaving streams_ under the mutex means Feed can never mix a stream that has been destroyed.
    ~QtAudioStream() override {
        std::lock_guard lock(device_.mutex_);
        auto& all = device_.streams_;
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }
    // offset is in bytes and a write never wraps: for a 4096-byte ring, offset 4000 with size 200
    // copies only 96 bytes.
    void Write(size_t offset, const uint8_t* data, size_t size) override {
        std::lock_guard lock(device_.mutex_);
        const size_t bytes = ring_.size() * 2;
        if (offset >= bytes) return;
        size = std::min(size, bytes - offset);
        std::memcpy(reinterpret_cast<uint8_t*>(ring_.data()) + offset, data, size);
    }
    size_t RingBytes() const override { return ring_.size() * 2; }
    void Start() override {
        {
            std::lock_guard lock(device_.mutex_);
            started_ = true;
        }
        device_.StreamStarted();
    }
    // Stopping rewinds the read position to the ring's start; played_ keeps its count.
    void Stop() override {
        {
            std::lock_guard lock(device_.mutex_);
            started_ = false;
            frame_ = 0;
            phase_ = 0;
        }
        device_.StreamStopped();
    }
    bool Started() const override {
        std::lock_guard lock(device_.mutex_);
        return started_;
    }
    // The byte offset in the ring of the frame now being read.
    size_t PlayCursor() override {
        std::lock_guard lock(device_.mutex_);
        return frame_ * format_.FrameBytes();
    }
    int64_t FramesPlayed() override {
        std::lock_guard lock(device_.mutex_);
        return played_;
    }
    void SetVolume(int32_t hundredthsDb) override {
        std::lock_guard lock(device_.mutex_);
        gain_ = GainOf(hundredthsDb);
    }
    uint32_t PlaybackRate() const override { return format_.sampleRate; }

    // Adds frames device frames into mix; the device's mutex is held.
    void MixInto(int32_t* mix, size_t frames) {
        if (!started_) return;
        const size_t channels = format_.channels;
        const size_t ringFrames = ring_.size() / channels;
        if (ringFrames == 0) return;
        for (size_t i = 0; i < frames; ++i) {
            // At the last frame the interpolation blends with the ring's first frame, because the
            // ring plays as a loop.
            const size_t nextFrame = frame_ + 1 < ringFrames ? frame_ + 1 : 0;
            const int16_t* a = ring_.data() + frame_ * channels;
            const int16_t* b = ring_.data() + nextFrame * channels;
            // The top 16 bits of the phase weight frame b. Example: with a = 1000, b = 2000 and t
            // = 32768, v is 1500.
            const int64_t t = int64_t(phase_ >> (kPhaseBits - 16));  // 16-bit fraction
            for (size_t ch = 0; ch < 2; ++ch) {
                // A mono stream feeds the same sample to both output channels.
                const size_t k = channels > 1 ? ch : 0;
                const int64_t v = a[k] + (((b[k] - a[k]) * t) >> 16);
                mix[2 * i + ch] += int32_t((v * gain_) >> 16);
            }
            // Only whole frames move the read position; played_ counts the source frames consumed,
            // whatever the wrap.
            phase_ += step_;
            const uint64_t whole = phase_ >> kPhaseBits;
            phase_ &= (uint64_t(1) << kPhaseBits) - 1;
            played_ += int64_t(whole);
            frame_ = (frame_ + size_t(whole)) % ringFrames;
        }
    }

private:
    QtAudio& device_;
    AudioStreamFormat format_;
    std::vector<int16_t> ring_;
    uint64_t step_;
    bool started_ = false;
    size_t frame_ = 0;
    uint64_t phase_ = 0;
    int64_t played_ = 0;
    int32_t gain_ = kUnityGain;
};

QtAudio::QtAudio() : quiet_(std::make_unique<QTimer>()) {
    quiet_->setSingleShot(true);
    // Runs on the GUI thread. While a sound or a started stream remains, the timer checks again
    // one spell later; otherwise it closes the device.
    QObject::connect(quiet_.get(), &QTimer::timeout, [this] {
        if (Busy()) {
            CloseWhenQuiet(kQuietCloseMs);
            return;
        }
        CloseDevice();
    });
}

QtAudio::~QtAudio() {
    // Destroying the timer first keeps its timeout from firing into an object that is being torn
    // down.
    quiet_.reset();
    CloseDevice();
    if (initOk_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {
bool InitAudio() {
    // SDL would otherwise take over SIGINT and SIGTERM, and the player could
    // no longer be ended by the session or a plain kill.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}
}  // namespace

bool QtAudio::OpenDevice() {
    if (device_) return true;
    // SDL is initialised at most once, and a failure is remembered, so later calls fail at once
    // without retrying.
    if (!initTried_) {
        initTried_ = true;
        initOk_ = InitAudio();
    }
    if (!initOk_) return false;
    SDL_AudioSpec want{}, have{};
    // SDL converts to whatever the hardware wants: the mix is always this.
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = kDeviceChannels;
    want.samples = 1024;
    want.callback = &QtAudio::Feed;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) return false;
    deviceFreq_ = have.freq;
    deviceFormat_ = have.format;
    deviceChannels_ = have.channels;
    // Unpausing starts SDL's calls to Feed.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void QtAudio::CloseDevice() {
    if (!device_) return;
    SDL_CloseAudioDevice(device_);  // waits for the audio thread: never under mutex_
    device_ = 0;
}

void QtAudio::CloseWhenQuiet(int ms) {
    quiet_->start(std::max(ms, 0));
}

// Called on SDL's audio thread to fill len bytes of signed 16-bit samples. The sound effect is
// copied first, from position_ onward; anything past its end stays silent unless it loops. The
// streams are added next, and the sum is clamped. Example: two samples of 30000 sum to 60000 and
// come out as 32767.
void QtAudio::Feed(void* user, uint8_t* stream, int len) {
    auto* self = static_cast<QtAudio*>(user);
    std::lock_guard lock(self->mutex_);
    const size_t samples = size_t(len) / 2;
    self->mix_.assign(samples, 0);
    int32_t* mix = self->mix_.data();
    // The sound effect is already in the device's format.
    const auto* sound = reinterpret_cast<const int16_t*>(self->sound_.data());
    const size_t soundSamples = self->sound_.size() / 2;
    size_t done = 0;
    // A looping sound shorter than the buffer goes round several times within one call.
    while (done < samples && self->playing_ && soundSamples > 0) {
        size_t at = self->position_ / 2;
        size_t n = std::min(samples - done, soundSamples - at);
        for (size_t i = 0; i < n; ++i) mix[done + i] += sound[at + i];
        done += n;
        self->position_ += n * 2;
        if (self->position_ >= self->sound_.size()) {
            self->position_ = 0;
            if (!self->loop_) self->playing_ = false;
        }
    }
    for (QtAudioStream* s : self->streams_) s->MixInto(mix, samples / kDeviceChannels);
    auto* out = reinterpret_cast<int16_t*>(stream);
    for (size_t i = 0; i < samples; ++i) out[i] = int16_t(std::clamp<int32_t>(mix[i], INT16_MIN, INT16_MAX));
}

bool QtAudio::Busy() {
    std::lock_guard lock(mutex_);
    if (playing_) return true;
    for (QtAudioStream* s : streams_)
        if (s->started_) return true;
    return false;
}

// Rejects rates outside 1000 to 384000, channel counts other than 1 or 2, and rings smaller than
// one frame. The ring is then rounded down to whole frames: with 4-byte frames, 1001 bytes become
// 1000.
std::unique_ptr<IAudioStream> QtAudio::OpenStream(const AudioStreamFormat& format, size_t ringBytes) {
    if (format.sampleRate < kMinStreamRate || format.sampleRate > kMaxStreamRate ||
        format.channels < 1 || format.channels > 2 || ringBytes < format.FrameBytes())
        return nullptr;
    if (!OpenDevice()) return nullptr;
    ringBytes -= ringBytes % format.FrameBytes();
    auto stream = std::make_unique<QtAudioStream>(*this, format, ringBytes);
    {
        std::lock_guard lock(mutex_);
        streams_.push_back(stream.get());
    }
    // Arms the quiet close, so a stream that is opened but never started does not keep the device.
    CloseWhenQuiet(kQuietCloseMs);
    return stream;
}

void QtAudio::StreamStarted() {
    // A started stream needs the device even when the quiet spell closed it.
    if (OpenDevice()) CloseWhenQuiet(kQuietCloseMs);
}

void QtAudio::StreamStopped() {
    // The quiet spell counts from now: music that loops by starting again a
    // moment after its end must find the device still open, not reopen it
    // (a gap, and a click on some devices) on every round.
    if (device_) CloseWhenQuiet(kQuietCloseMs);
}

// Decodes the WAV from memory, converts it to the device's format and replaces any effect already
// playing. The size limit is there because SDL_RWFromConstMem takes an int, and passing 1 to
// SDL_LoadWAV_RW frees rw.
bool QtAudio::PlayWave(const uint8_t* data, size_t size, bool loop) {
    if (!data || size == 0 || size > size_t(INT32_MAX)) return false;
    if (!OpenDevice()) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return false;
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &wav, &buffer, &length)) return false;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, deviceFormat_,
                          deviceChannels_, deviceFreq_) < 0) {
        SDL_FreeWAV(buffer);
        return false;
    }
    // SDL converts in place and may need len_mult times the input length.
    std::vector<uint8_t> converted(size_t(length) * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(converted.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = converted.data();
    cvt.len = int(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) return false;
    converted.resize(size_t(cvt.needed ? cvt.len_cvt : int(length)));
    // Whole sample frames only, so a loop never shifts the channels.
    size_t frame = size_t(SDL_AUDIO_BITSIZE(deviceFormat_) / 8) * deviceChannels_;
    if (frame) converted.resize(converted.size() / frame * frame);
    // Example: 4-byte frames at 44100 Hz make 176400 bytes per second, so a 176400-byte sound
    // lasts 1000 ms.
    int64_t bytesPerSecond = int64_t(frame) * deviceFreq_;
    int64_t lengthMs = bytesPerSecond > 0 ? int64_t(converted.size()) * 1000 / bytesPerSecond : 0;
    {
        std::lock_guard lock(mutex_);
        sound_ = std::move(converted);
        position_ = 0;
        loop_ = loop;
        playing_ = !sound_.empty();
    }
    // A looping sound keeps the device until it is stopped; the check finds
    // it still playing and looks again later.
    CloseWhenQuiet(int(std::min<int64_t>(lengthMs, 3600 * 1000)) + kQuietCloseMs);
    return true;
}

// Ends only the sound effect; streams keep playing.
void QtAudio::Stop() {
    {
        std::lock_guard lock(mutex_);
        playing_ = false;
        position_ = 0;
    }
    if (device_) CloseWhenQuiet(kQuietCloseMs);
}

bool QtAudio::IsPlaying() {
    std::lock_guard lock(mutex_);
    return playing_;
}

// Counts playback devices (the 0 argument), initialising SDL audio on first use just as OpenDevice
// does.
int32_t QtAudio::DeviceCount() {
    if (!initTried_) {
        initTried_ = true;
        initOk_ = InitAudio();
    }
    if (!initOk_) return 0;
    int n = SDL_GetNumAudioDevices(0);
    // Some drivers cannot list devices but still open the default one.
    if (n < 0) {
        if (!OpenDevice()) return 0;
        CloseWhenQuiet(kQuietCloseMs);
        return 1;
    }
    return n;
}

}  // namespace vz::qt
