// The libvips side of the effect benchmarks, kept apart: glib's GString clashes with ours.
#pragma once

#include <cstdint>

namespace benchmark {
class State;
}

struct VipsPicture {
    const void* pixels; // rows packed, 4 bands
    int width;
    int height;
};

// An anchor library's row, at one thread and at all, repeated and reported as ours are.
void registerAnchorRow(const char* name, void (*run)(benchmark::State&));
// The 5 x 5 integer mask both sides of the user filter row convolve with, and its divisor.
inline constexpr int kUserKernel5x5[25] = {1, 2, 3, 2, 1, 2, 4, 6, 4, 2, 3, 6, 9, 6, 3, 2, 4, 6, 4, 2, 1, 2, 3, 2, 1};
inline constexpr int kUserKernelDivisor = 81;

bool startVipsEffects(const char* argv0);
void stopVipsEffects();
// Registers the libvips rows at one thread and at all: a linear map (a x + b per band), a table
// look-up through the given 256-entry table, alpha compositing of overlay over base, a hue and
// saturation shift through HSV, three bands each scaled about the centre, and an integer
// convolution with kUserKernel5x5.
void registerVipsEffectRows(VipsPicture base, VipsPicture overlay, const uint8_t* table256);
// Registers the libvips anchors of the stylize and distortion filters at one thread and at all:
// the minimum over a 7 x 7 window, a convolution with a line mask, and bilinear remapping through
// coordinate maps (built in every iteration) of concentric waves, barrel correction and perspective.
void registerVipsFilterRows();
