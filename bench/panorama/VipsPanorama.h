// The libvips side of the panorama benchmark, kept apart: glib's GString clashes with ours.
#pragma once

#include <cstdint>
#include <vector>

// Starts libvips on one thread without an operation cache.
bool startVipsOneThread(const char* argv0);
void stopVipsPanorama();
// Registers "vips/merge": the pictures (4 bands, rows packed, all of one size) joined left to right
// with vips_merge, each overlapping its left neighbour by overlap columns and blending across them,
// computed into memory.
void registerVipsMerge(const std::vector<const uint8_t*>& pictures, int width, int height, int overlap);
