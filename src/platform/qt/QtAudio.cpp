#include "platform/qt/QtAudio.h"

#include <QTimer>
#include <SDL.h>
#include <algorithm>
#include <cstring>

namespace vz::qt {

QtAudio::QtAudio() : quiet_(std::make_unique<QTimer>()) {
    quiet_->setSingleShot(true);
    QObject::connect(quiet_.get(), &QTimer::timeout, [this] {
        if (IsPlaying()) {
            CloseWhenQuiet(kQuietCloseMs);
            return;
        }
        CloseDevice();
    });
}

QtAudio::~QtAudio() {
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
    if (!initTried_) {
        initTried_ = true;
        initOk_ = InitAudio();
    }
    if (!initOk_) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &QtAudio::Feed;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) return false;
    deviceFreq_ = have.freq;
    deviceFormat_ = have.format;
    deviceChannels_ = have.channels;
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

void QtAudio::Feed(void* user, uint8_t* stream, int len) {
    auto* self = static_cast<QtAudio*>(user);
    std::lock_guard lock(self->mutex_);
    size_t want = size_t(len);
    size_t done = 0;
    while (done < want && self->playing_ && !self->sound_.empty()) {
        size_t n = std::min(want - done, self->sound_.size() - self->position_);
        std::memcpy(stream + done, self->sound_.data() + self->position_, n);
        done += n;
        self->position_ += n;
        if (self->position_ >= self->sound_.size()) {
            self->position_ = 0;
            if (!self->loop_) self->playing_ = false;
        }
    }
    if (done < want) std::memset(stream + done, 0, want - done);  // silence is zero for S16
}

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
