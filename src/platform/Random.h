#pragma once
// The process-wide random generator. The core draws every random number from
// here, so a simulated run with a given seed repeats exactly.
#include <cstdint>

namespace vz {

class IRandom {
public:
    virtual ~IRandom() = default;
    virtual void Seed(uint64_t seed) = 0;
    // A uniform 32-bit value.
    virtual uint32_t Next() = 0;
    // A uniform integer 0 <= r < n; 0 when n <= 0.
    int32_t Below(int32_t n) {
        if (n <= 0) return 0;
        return int32_t((uint64_t(Next()) * uint64_t(n)) >> 32);
    }
};

// The generator both backends use; only the seed differs (the time of day on
// the real desktop, --seed on the simulated one). SplitMix64: the state
// advances by 0x9E3779B97F4A7C15 and each output is the high 32 bits of the
// mixed state, so a seed gives the same sequence on every machine.
class SplitMixRandom : public IRandom {
public:
    explicit SplitMixRandom(uint64_t seed = 0) : state_(seed) {}
    void Seed(uint64_t seed) override { state_ = seed; }
    uint32_t Next() override {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }

private:
    uint64_t state_;
};

}  // namespace vz
