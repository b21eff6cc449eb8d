#pragma once
// WAVE file images for sound tests.
#include <cstdint>

#include "data/WireStream.h"

namespace vz::test {

// 8-bit mono PCM at 1000 bytes per second: `ms` milliseconds of silence
// (44 header bytes + ms data bytes).
Bytes SilentWave(uint32_t ms);

}  // namespace vz::test
