// The libvips side of the pixel benchmarks, kept apart: glib's GString clashes with ours.
#pragma once

#include <cstdint>

struct BenchImage {
    const uint32_t* pixels; // 4 bytes a pixel, rows packed
    int width;
    int height;
};

// Starts libvips with one worker thread and no operation cache.
bool startVips(const char* argv0);
void stopVips();
// Composite (over, multiply, screen), resize (0.5 and 2.0, cubic) and rotate (5 degrees,
// bilinear) on images over the given memory, each computed to memory on every iteration.
void registerVipsBenchmarks(BenchImage base, BenchImage overlay);
