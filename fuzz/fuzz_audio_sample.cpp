// The decoder of WAVE, AIFF, FLAC and the other sample files on untrusted bytes.
#include "AudioFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vz::fuzz::DecodeBounded(data, size, [](std::vector<uint8_t> bytes) { return vz::OpenSampleDecoder(std::move(bytes)); });
}
