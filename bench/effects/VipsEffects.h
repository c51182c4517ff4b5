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
