// Position-addressed pseudo-random values.
#include "libs/GCL/GRandom.h"

#include <cstdlib>

GRandom::GRandom(uint32_t seed)
    : seed_(seed != 0 ? seed : static_cast<uint32_t>(std::rand() % 0x7FFFFFFF)) {}

uint32_t GRandom::valueAt(uint32_t range, int32_t index) const {
    // A range of 0 returns early, since the remainder by 0 below would be undefined.
    if (range == 0)
        return 0;
    return hashAt(index) % range;
}
