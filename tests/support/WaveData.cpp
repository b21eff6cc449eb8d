#include "WaveData.h"

#include <string>

namespace vz::test {

namespace {
void Put(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put(Bytes& b, const std::string& text) {
    b.insert(b.end(), text.begin(), text.end());
}
}  // namespace

Bytes SilentWave(uint32_t ms) {
    Bytes b;
    Put(b, "RIFF");
    Put(b, 36 + ms, 4);
    Put(b, "WAVEfmt ");
    Put(b, 16, 4);
    Put(b, 1, 2);     // PCM
    Put(b, 1, 2);     // mono
    Put(b, 1000, 4);  // samples per second
    Put(b, 1000, 4);  // bytes per second
    Put(b, 1, 2);     // block align
    Put(b, 8, 2);     // bits per sample
    Put(b, "data");
    Put(b, ms, 4);
    b.insert(b.end(), ms, 0x80);
    return b;
}

}  // namespace vz::test
