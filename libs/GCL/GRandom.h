// Pseudo-random values addressed by position: the same seed and index always give the same value.
#pragma once
#include <cstdint>

class GRandom {
public:
    // A seed of 0 is replaced by a value of the C library's generator modulo 0x7FFFFFFF.
    explicit GRandom(uint32_t seed);

    void setSeed(uint32_t seed) { seed_ = seed; }
    uint32_t seed() const { return seed_; }

    // A value in 0 .. range - 1 for the index (for example a pixel position), computed from the
    // seed and the index alone. A range of 0 gives 0.
    uint32_t valueAt(uint32_t range, int32_t index) const;

private:
    uint32_t seed_;
};
