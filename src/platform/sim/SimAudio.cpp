/*
 * Simulates an audio device on a simulated clock with no thread of its own. Almost every call runs
 * Catch first, which mixes all device frames due up to clock_.NowMs(), so changing a stream, the
 * wave or recording takes effect at that simulated moment and frames before it play under the old
 * state. Streams register on OpenStream and detach in their destructor, and each is resampled from
 * its ring by zero-order hold. One wave effect at a time is mixed beside them. The clipped mix is
 * collected in memory while capture is on and written to a WAVE file while recording, and that
 * file's header is rewritten with the real length on StopRecording.
 */
#include "platform/sim/SimAudio.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sim/SimScheduler.h"

namespace vz::sim {

namespace {
uint32_t U32(const uint8_t* p) {
    // The last byte is widened before the shift so it does not shift into the sign bit of int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}

// The 16-bit gain factor for an attenuation in hundredths of a decibel.
constexpr int32_t kUnityGain = 1 << 16;
int32_t GainOf(int32_t hundredthsDb) {
    // Attenuations in between follow 10^(dB/20): -600 is about -6 dB, which gives 65536 × 0.501 ≈
    // 32846.
    if (hundredthsDb >= kFullVolume) return kUnityGain;
    if (hundredthsDb <= kSilentVolume) return 0;
    return int32_t(std::lround(kUnityGain * std::pow(10.0, hundredthsDb / 2000.0)));
}

int16_t Clip(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// data points into the caller's buffer and stays valid only as long as that buffer does.
struct WaveImage {
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// The fmt and data chunks of a WAVE image, the data cut to what is there.
std::optional<WaveImage> ParseWave(const uint8_t* data, size_t size) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WaveImage w;
    bool haveFormat = false;
    size_t pos = 12;
    // Chunk lengths are read as 64-bit so pos + 8 + len does not wrap, and an odd length skips its
    // pad byte. The walk stops at the first data chunk, so a fmt chunk after it is never seen.
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        uint64_t len = U32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && len >= 16 && pos + 8 + 16 <= size) {
            w.format = U16(chunk + 8);
            w.channels = U16(chunk + 10);
            w.rate = U32(chunk + 12);
            // Offset 22 of the chunk is offset 14 of the fmt body, the bits per sample.
            w.bits = U16(chunk + 22);
            haveFormat = true;
        }
        if (std::memcmp(chunk, "data", 4) == 0) {
            w.data = chunk + 8;
            w.size = size_t(std::min<uint64_t>(len, size - pos - 8));
            break;
        }
        pos += 8 + len + (len & 1);
    }
    if (!haveFormat || !w.data) return std::nullopt;
    return w;
}
}  // namespace

// Only the byte rate and the data length are needed, so any format, PCM or not, gets a duration.
// At 44100 Hz, stereo and 16-bit the byte rate is 176400, and 88200 data bytes give 500 ms,
// rounded down.
std::optional<int64_t> WaveDurationMs(const uint8_t* data, size_t size) {
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    uint32_t byteRate = 0;
    std::optional<uint64_t> dataBytes;
    size_t pos = 12;
    while (pos + 8 <= size) {
        const uint8_t* chunk = data + pos;
        uint64_t len = U32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && len >= 16 && pos + 8 + 16 <= size)
            byteRate = U32(chunk + 8 + 8);
        if (std::memcmp(chunk, "data", 4) == 0) {
            // A data chunk that claims more than the image holds plays what is there.
            dataBytes = std::min<uint64_t>(len, size - pos - 8);
            break;
        }
        pos += 8 + len + (len & 1);
    }
    if (byteRate == 0 || !dataBytes) return std::nullopt;
    return int64_t(*dataBytes * 1000 / byteRate);
}

// ---------------------------------------------------------------- streams

class SimAudioStream : public IAudioStream {
public:
    SimAudioStream(SimAudio& device, const AudioStreamFormat& format, size_t ringBytes)
        : device_(device), format_(format), ring_(ringBytes, 0) {}
    // Detach catches up first, so frames due before destruction still include this stream.
    ~SimAudioStream() override { device_.Detach(this); }

    void Write(size_t offset, const uint8_t* data, size_t size) override {
        // Catching up before copying makes frames already due play the old ring contents. Writes
        // start at `offset` and never wrap: bytes past the ring's end are dropped.
        device_.Catch();
        if (offset >= ring_.size()) return;
        size = std::min(size, ring_.size() - offset);
        std::memcpy(ring_.data() + offset, data, size);
    }
    size_t RingBytes() const override { return ring_.size(); }
    void Start() override {
        device_.Catch();
        started_ = true;
    }
    void Stop() override {
        device_.Catch();
        started_ = false;
        // Stop rewinds the cursor, so the next Start plays from the ring's beginning; played_ is
        // not reset.
        frame_ = 0;
        phase_ = 0;
    }
    bool Started() const override { return started_; }
    size_t PlayCursor() override {
        device_.Catch();
        // The cursor is in stream frames, turned here into a byte offset in the ring.
        return frame_ * format_.FrameBytes();
    }
    int64_t FramesPlayed() override {
        device_.Catch();
        return played_;
    }
    void SetVolume(int32_t hundredthsDb) override {
        device_.Catch();
        gain_ = GainOf(hundredthsDb);
    }
    uint32_t PlaybackRate() const override { return format_.sampleRate; }

    // Adds `frames` device frames of this stream into mix (stereo).
    void MixInto(int32_t* mix, int64_t frames) {
        if (!started_) return;
        // OpenStream trims the ring to whole frames, so this divides evenly.
        const size_t ringFrames = ring_.size() / format_.FrameBytes();
        if (ringFrames == 0) return;
        const auto* pcm = reinterpret_cast<const int16_t*>(ring_.data());
        const uint32_t rate = format_.sampleRate;
        for (int64_t i = 0; i < frames; ++i) {
            const int16_t* f = pcm + frame_ * format_.channels;
            int32_t left = f[0];
            int32_t right = format_.channels > 1 ? f[1] : f[0];
            // The gain is fixed-point with 16 fractional bits: sample 1000 at gain 32846 adds 501.
            mix[2 * i] += int32_t((int64_t(left) * gain_) >> 16);
            mix[2 * i + 1] += int32_t((int64_t(right) * gain_) >> 16);
            // Zero-order hold: the stream advances rate/device-rate frames per device frame.
            phase_ += rate;
            // phase_ gains the stream rate each device frame and spends kDeviceRate per stream
            // frame. A stream at half the device rate holds each frame for two device frames, and
            // one above it skips frames.
            while (phase_ >= SimAudio::kDeviceRate) {
                phase_ -= SimAudio::kDeviceRate;
                ++played_;
                if (++frame_ >= ringFrames) frame_ = 0;
            }
        }
    }

private:
    SimAudio& device_;
    AudioStreamFormat format_;
    std::vector<uint8_t> ring_;
    bool started_ = false;
    size_t frame_ = 0;
    uint64_t phase_ = 0;
    int64_t played_ = 0;
    int32_t gain_ = kUnityGain;
};

// ---------------------------------------------------------------- device

SimAudio::~SimAudio() {
    StopRecording();
}

std::unique_ptr<IAudioStream> SimAudio::OpenStream(const AudioStreamFormat& format,
                                                   size_t ringBytes) {
    // The ring must hold at least one frame and is rounded down to whole frames: with 4-byte
    // frames, 1030 bytes become 1028.
    if (devices_ <= 0 || format.sampleRate < kMinStreamRate ||
        format.sampleRate > kMaxStreamRate || format.channels < 1 || format.channels > 2 ||
        ringBytes < format.FrameBytes())
        return nullptr;
    // Catching up before registering keeps the new stream out of frames that were due before it
    // opened.
    Catch();
    ringBytes -= ringBytes % format.FrameBytes();
    auto stream = std::make_unique<SimAudioStream>(*this, format, ringBytes);
    streams_.push_back(stream.get());
    return stream;
}

void SimAudio::Detach(SimAudioStream* stream) {
    Catch();
    streams_.erase(std::remove(streams_.begin(), streams_.end(), stream), streams_.end());
}

void SimAudio::Catch() {
    // Device frames due are the clock in ms times kDeviceRate over 1000, and deviceFrames_ only
    // grows.
    const int64_t due = clock_.NowMs() * int64_t(kDeviceRate) / 1000;
    // Played in slices so the mix buffer stays small however long the gap.
    constexpr int64_t kSliceFrames = 4096;
    while (deviceFrames_ < due) {
        int64_t n = std::min(due - deviceFrames_, kSliceFrames);
        Mix(n);
        deviceFrames_ += n;
    }
}

void SimAudio::Mix(int64_t frames) {
    const bool wanted = capture_ || recording_.is_open();
    const bool sounding = !streams_.empty() || (playing_ && !wavePcm_.empty());
    // With no listener and no sound there is nothing to keep or advance. Sound with no listener is
    // still mixed, so stream and wave positions keep moving with time.
    if (!wanted && !sounding) return;
    mixBuffer_.assign(size_t(frames) * kDeviceChannels, 0);
    for (SimAudioStream* s : streams_) s->MixInto(mixBuffer_.data(), frames);
    if (playing_ && !wavePcm_.empty() && waveChannels_ > 0) {
        const size_t waveFrames = wavePcm_.size() / waveChannels_;
        // The wave is added at unity gain. A wave that does not loop stops at its last frame and
        // adds nothing after that.
        for (int64_t i = 0; i < frames && waveFrame_ < waveFrames; ++i) {
            const int16_t* f = wavePcm_.data() + waveFrame_ * waveChannels_;
            mixBuffer_[size_t(2 * i)] += f[0];
            mixBuffer_[size_t(2 * i + 1)] += waveChannels_ > 1 ? f[1] : f[0];
            wavePhase_ += waveRate_;
            while (wavePhase_ >= kDeviceRate) {
                wavePhase_ -= kDeviceRate;
                if (++waveFrame_ >= waveFrames && loop_) waveFrame_ = 0;
            }
        }
    }
    if (!wanted) return;
    std::vector<int16_t> out(mixBuffer_.size());
    // The 32-bit sums are clipped to 16-bit once, after all sources are added.
    for (size_t i = 0; i < out.size(); ++i) out[i] = Clip(mixBuffer_[i]);
    if (capture_) captured_.insert(captured_.end(), out.begin(), out.end());
    if (recording_.is_open()) {
        recording_.write(reinterpret_cast<const char*>(out.data()),
                         std::streamsize(out.size() * sizeof(int16_t)));
        recordedFrames_ += uint64_t(frames);
    }
}

void SimAudio::SetCapture(bool on) {
    // Catching up first makes the frames before the switch follow the old setting.
    Catch();
    capture_ = on;
}

namespace {
void PutU32(std::ostream& out, uint32_t v) {
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char((v >> 24) & 0xFF)};
    out.write(b, 4);
}
void PutU16(std::ostream& out, uint16_t v) {
    const char b[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    out.write(b, 2);
}
void WriteWaveHeader(std::ostream& out, uint64_t frames) {
    constexpr uint32_t kBlock = SimAudio::kDeviceChannels * 2;
    // A WAVE file cannot say more than 4 GB; longer recordings keep the maximum.
    const uint32_t dataBytes = uint32_t(std::min<uint64_t>(frames * kBlock, UINT32_MAX - 36));
    out.write("RIFF", 4);
    PutU32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, SimAudio::kDeviceChannels);
    PutU32(out, SimAudio::kDeviceRate);
    PutU32(out, SimAudio::kDeviceRate * kBlock);
    PutU16(out, kBlock);
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, dataBytes);
}
}  // namespace

bool SimAudio::StartRecording(const std::string& path) {
    // Stopping first finalises an earlier file, and catching up keeps frames due before now out of
    // the new one.
    StopRecording();
    Catch();
    recording_.open(path, std::ios::binary | std::ios::trunc);
    if (!recording_) return false;
    recordedFrames_ = 0;
    // A header for zero frames holds the place until StopRecording writes the real length.
    WriteWaveHeader(recording_, 0);
    return bool(recording_);
}

void SimAudio::StopRecording() {
    if (!recording_.is_open()) return;
    // Frames due up to now are written before the header is rewritten with recordedFrames_.
    Catch();
    recording_.seekp(0);
    WriteWaveHeader(recording_, recordedFrames_);
    recording_.close();
}

// ---------------------------------------------------------------- effects

bool SimAudio::PlayWave(const uint8_t* data, size_t size, bool loop) {
    // A wave is refused when there is no device or when no duration can be read from it.
    std::optional<int64_t> ms = devices_ > 0 ? WaveDurationMs(data, size) : std::nullopt;
    if (!ms) {
        if (trace_) trace_->Emit("wave_refused", {{"bytes", size}});
        return false;
    }
    Catch();
    playing_ = true;
    loop_ = loop;
    // The end time comes from the duration, so IsPlaying follows the clock even for formats the
    // device does not sound, which keep wavePcm_ empty and play silently.
    endsAt_ = clock_.NowMs() + *ms;
    // The history keeps the caller's data pointer, not a copy.
    history_.push_back({clock_.NowMs(), size, loop, data});
    // The device sounds the PCM kinds it knows; others only take their time.
    wavePcm_.clear();
    waveFrame_ = 0;
    wavePhase_ = 0;
    std::optional<WaveImage> w = ParseWave(data, size);
    if (w && w->format == 1 && (w->bits == 8 || w->bits == 16) && w->channels >= 1 &&
        w->channels <= 2 && w->rate >= kMinStreamRate && w->rate <= kMaxStreamRate) {
        waveRate_ = w->rate;
        waveChannels_ = w->channels;
        if (w->bits == 16) {
            wavePcm_.resize(w->size / 2);
            for (size_t i = 0; i < wavePcm_.size(); ++i)
                wavePcm_[i] = int16_t(U16(w->data + 2 * i));
        } else {
            wavePcm_.resize(w->size);
            // Unsigned 8-bit samples are centred and scaled: 0x80 gives 0, 0xFF gives 32512 and
            // 0x00 gives -32768.
            for (size_t i = 0; i < w->size; ++i) wavePcm_[i] = int16_t((w->data[i] - 128) << 8);
        }
        // A partial last frame is dropped: five samples in stereo become four.
        wavePcm_.resize(wavePcm_.size() / waveChannels_ * waveChannels_);
    }
    if (trace_) trace_->Emit("wave_play", {{"bytes", size}, {"ms", *ms}, {"loop", loop}});
    return true;
}

void SimAudio::Stop() {
    // Read before catching up so `was` includes a non-looping wave expiring now; wave_stop is
    // traced only if something was playing.
    bool was = IsPlaying();
    Catch();
    playing_ = false;
    wavePcm_.clear();
    if (was && trace_) trace_->Emit("wave_stop");
}

bool SimAudio::IsPlaying() {
    // Only a wave that does not loop ends on its own, once the clock reaches endsAt_; a looping
    // one plays until Stop.
    if (playing_ && !loop_ && clock_.NowMs() >= endsAt_) {
        // The tail is mixed before playing_ is cleared so it is still heard.
        Catch();
        playing_ = false;
    }
    return playing_;
}

}  // namespace vz::sim
