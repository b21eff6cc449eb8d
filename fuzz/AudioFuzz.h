#pragma once
// Shared by the audio decoder fuzz targets: open the bytes with one decoder,
// decode a bounded amount, seek back and decode again. Any error must be an
// EAudioError; nothing may read outside a buffer, hang or grow without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/AudioDecoder.h"

namespace vz::fuzz {

// Frames decoded per input at most, so each input stays quick.
constexpr size_t kMaxFuzzFrames = 44100 * 4;

template <typename Open>
int DecodeBounded(const uint8_t* data, size_t size, Open open) {
    try {
        std::unique_ptr<IAudioDecoder> d = open(std::vector<uint8_t>(data, data + size));
        std::vector<int16_t> block(4096 * 2);
        for (int pass = 0; pass < 2; ++pass) {
            size_t total = 0;
            while (total < kMaxFuzzFrames) {
                size_t got = d->Read(block.data(), 4096);
                if (got == 0 || got > 4096) break;
                total += got;
            }
            d->Seek(pass == 0 ? 0 : d->LengthFrames() / 2);
        }
    } catch (const EAudioError&) {
    }
    return 0;
}

}  // namespace vz::fuzz
