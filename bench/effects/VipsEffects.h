// The libvips side of the effect benchmarks, kept apart: glib's GString clashes with ours.
#pragma once

#include <cstdint>

struct VipsPicture {
    const void* pixels; // rows packed, 4 bands
    int width;
    int height;
};

// The 5 x 5 integer mask both sides of the user filter row convolve with, and its divisor.
inline constexpr int kUserKernel5x5[25] = {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 9, 6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1};
inline constexpr int kUserKernelDivisor = 81;

bool startVipsEffects(const char* argv0);
void stopVipsEffects();
// Registers the libvips rows at one thread and at all: a linear map (a x + b per band), a table
// look-up through the given 256-entry table, alpha compositing of overlay over base, and an
// integer convolution with kUserKernel5x5.
void registerVipsEffectRows(VipsPicture base, VipsPicture overlay, const uint8_t* table256);
