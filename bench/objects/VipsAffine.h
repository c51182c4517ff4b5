// The libvips side of the objects benchmark, kept apart: glib's GString clashes with ours.
#pragma once

#include <cstdint>

// Starts libvips on one thread without an operation cache.
bool startVipsOneThread(const char* argv0);
void stopVips();
// Registers "vips/affine": the picture (4 bands, rows packed) turned by the angle in degrees
// with nearest-pixel sampling, computed into memory.
void registerVipsAffine(const uint8_t* picture, int width, int height, double degrees);
