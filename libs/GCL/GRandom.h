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

    // The full 32-bit value of the index, of which valueAt takes the remainder: callers that need
    // several ranges at one index compute it once. Inline, so that loops over indexes vectorise.
    uint32_t hashAt(int32_t index) const
    {
        // All arithmetic is on 32-bit values that wrap; only the division by 13 is signed. The
        // value is b = (q s - s + ~i ~s) ^ s, then (b s + ~b ~s) ^ s; as ~x = -x - 1 and
        // s + ~s = -1 when wrapping, each sum of two products is one product and a term, which
        // spares two multiplications per value.
        const uint32_t s = seed_;
        const uint32_t i = static_cast<uint32_t>(index);
        const int32_t t = static_cast<int32_t>(15u * i - 1u);
        uint32_t q = static_cast<uint32_t>(t / 13) + (i >> 1);
        q ^= 0x94D374B5u;
        const uint32_t b = (q * s + 1u - i * ~s) ^ s;
        return (b * (s - ~s) - ~s) ^ s;
    }

private:
    uint32_t seed_;
};
