// The libvips side of the pixel benchmarks, kept apart: glib's GString clashes with ours.
#pragma once

#include <cstdint>

struct BenchImage {
    const void* pixels; // rows packed
    int width;
    int height;
    int bands; // 4 for our 32-bit maps, 1 for a channel
};

// Starts libvips without an operation cache.
bool startVips(const char* argv0);
void stopVips();
// Registers the libvips rows, each at one thread ("/threads:1") and at all ("/threads:all"): alpha
// compositing, clamped addition, area-averaging shrink, cubic enlargement, bilinear rotation and a
// Gaussian blur of the channel with a mask of gaussTaps taps. Every row computes into one output
// buffer allocated once.
void registerVipsBenchmarks(BenchImage base, BenchImage overlay, BenchImage channel, int gaussTaps);
