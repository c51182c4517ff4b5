// Position-addressed pseudo-random values.
#include "libs/GCL/GRandom.h"

#include <cstdlib>

GRandom::GRandom(uint32_t seed)
    : seed_(seed != 0 ? seed : static_cast<uint32_t>(std::rand() % 0x7FFFFFFF)) {}

uint32_t GRandom::valueAt(uint32_t range, int32_t index) const {
    if (range == 0)
        return 0;
    // All arithmetic is on 32-bit values that wrap; only the division by 13 is signed.
    const uint32_t s = seed_;
    const uint32_t i = static_cast<uint32_t>(index);
    const int32_t t = static_cast<int32_t>(15u * i - 1u);
    uint32_t q = static_cast<uint32_t>(t / 13) + (i >> 1);
    q ^= 0x94D374B5u;
    const uint32_t b = (q * s - s + (~i) * (~s)) ^ s;
    const uint32_t v = (b * s + (~b) * (~s)) ^ s;
    return v % range;
}
