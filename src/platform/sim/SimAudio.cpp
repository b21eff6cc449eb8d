#include "platform/sim/SimAudio.h"

#include <algorithm>
#include <cstring>

#include "platform/sim/SimScheduler.h"

namespace vz::sim {

namespace {
uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
}  // namespace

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

bool SimAudio::PlayWave(const uint8_t* data, size_t size, bool loop) {
    std::optional<int64_t> ms = devices_ > 0 ? WaveDurationMs(data, size) : std::nullopt;
    if (!ms) {
        if (trace_) trace_->Emit("wave_refused", {{"bytes", size}});
        return false;
    }
    playing_ = true;
    loop_ = loop;
    endsAt_ = clock_.NowMs() + *ms;
    history_.push_back({clock_.NowMs(), size, loop, data});
    if (trace_) trace_->Emit("wave_play", {{"bytes", size}, {"ms", *ms}, {"loop", loop}});
    return true;
}

void SimAudio::Stop() {
    bool was = IsPlaying();
    playing_ = false;
    if (was && trace_) trace_->Emit("wave_stop");
}

bool SimAudio::IsPlaying() {
    if (playing_ && !loop_ && clock_.NowMs() >= endsAt_) playing_ = false;
    return playing_;
}

}  // namespace vz::sim
