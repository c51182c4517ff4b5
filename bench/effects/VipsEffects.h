// The libvips side of the effect benchmarks, kept apart: glib's GString clashes with ours.
#pragma once

#include <cstdint>

struct VipsPicture {
    const void* pixels; // rows packed, 4 bands
    int width;
    int height;
};

bool startVipsEffects(const char* argv0);
void stopVipsEffects();
// Registers the libvips rows at one thread and at all: a linear map (a x + b per band), a table
// look-up through the given 256-entry table, and alpha compositing of overlay over base.
void registerVipsEffectRows(VipsPicture base, VipsPicture overlay, const uint8_t* table256);
// Registers the libvips anchors of the stylize and distortion filters at one thread and at all:
// the minimum over a 7 x 7 window, a convolution with a line mask, and bilinear remapping through
// coordinate maps (built in every iteration) of concentric waves, barrel correction and perspective.
void registerVipsFilterRows();
