// The Gaussian kernel of the blur and unsharp-mask filters and their one row routine: a sampled
// bell of 2R + 1 taps, a vertical pass per column and a horizontal pass per pixel, in double
// precision and in a fixed order of summing so that every run gives the same bytes.
#pragma once
#include "model/pixels/PixMapARGB32.h"

#include <array>
#include <cstdint>
#include <vector>

class GaussKernel {
public:
    // The largest radius the filters accept: 201 taps.
    static constexpr int kMaxRadius = 100;

    // Radius trunc(sigma + 0.001), held to 0..kMaxRadius (callers keep sigma at 1 or more).
    explicit GaussKernel(float sigma);

    int radius() const { return radius_; }
    const std::vector<double>& taps() const { return taps_; }
    // The square of the tap sum: a blurred byte is the double sum divided by it.
    double norm() const { return norm_; }

    // The bell sampled at 1024 points from -3.3 to +3.3 standard deviations.
    static const std::array<double, 1024>& shape();

    // Blurred B, G, R bytes of the pixels left .. right - 1 of row y, into blurred[0 .. 3 x
    // (right - left)) as B, G, R triples. Every column sum reads the source with the map's edge
    // pixels repeated, pixels outside the effect rectangle included.
    void blurRow(const PixMapARGB32& source, int y, int left, int right, uint8_t* blurred) const;

private:
    int radius_;
    std::vector<double> taps_;
    double norm_;
};
