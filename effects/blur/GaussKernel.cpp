// The Gaussian kernel shared by the blur and unsharp-mask filters.
#include "effects/blur/GaussKernel.h"

#include <algorithm>
#include <cmath>

const std::array<double, 1024>& GaussKernel::shape()
{
    static const std::array<double, 1024> table = [] {
        std::array<double, 1024> t{};
        for (int i = 0; i < 1024; ++i) {
            const double x = double(i) * 6.6 * 0.0009765625 + (-3.3);
            t[size_t(i)] = std::pow(2.718281828459045, -(x * x) * 0.5) * 0.15915494309189535;
        }
        return t;
    }();
    return table;
}

GaussKernel::GaussKernel(float sigma)
{
    const double r = std::trunc(double(sigma) + 0.001);
    radius_ = r >= kMaxRadius ? kMaxRadius : (r > 0 ? int(r) : 0);
    const int n = 2 * radius_ + 1;
    const std::array<double, 1024>& t = shape();
    taps_.resize(size_t(n));
    double sum = 0;
    // Each tap is the left end of its bin, not its centre: the kernel leans to the right.
    for (int i = 0; i < n; ++i) {
        taps_[size_t(i)] = t[size_t(std::trunc(double(i) / double(n) * 1024.0))];
        sum += taps_[size_t(i)];
    }
    norm_ = sum * sum;
}

void GaussKernel::blurRow(const PixMapARGB32& source, int y, int left, int right, uint8_t* blurred) const
{
    const int w = source.width(), h = source.height();
    const int r = radius_, n = 2 * r + 1;
    const int count = right - left;
    if (count <= 0)
        return;
    const int columns = count + 2 * r;
    // Per thread, so that bands of rows on the worker pool keep their own sums.
    thread_local std::vector<double> work;
    work.assign(size_t(columns) * 3 + size_t(count) * 3, 0.0);
    double* vb = work.data();
    double* vg = vb + columns;
    double* vr = vg + columns;
    double* hb = vr + columns;
    double* hg = hb + count;
    double* hr = hg + count;
    thread_local std::vector<int> xs;
    xs.resize(size_t(columns));
    for (int c = 0; c < columns; ++c)
        xs[size_t(c)] = std::clamp(left - r + c, 0, w - 1);

    // Column sums of columns left - r .. right - 1 + r, each summed from its top tap down.
    for (int j = 0; j < n; ++j) {
        const double k = taps_[size_t(j)];
        const uint32_t* row = source.row(std::clamp(y - r + j, 0, h - 1));
        for (int c = 0; c < columns; ++c) {
            const uint32_t p = row[xs[size_t(c)]];
            vb[c] += k * double(p & 0xFF);
            vg[c] += k * double((p >> 8) & 0xFF);
            vr[c] += k * double((p >> 16) & 0xFF);
        }
    }
    // Pixel x sums the column sums of x - r .. x + r, from the left tap to the right.
    for (int i = 0; i < n; ++i) {
        const double k = taps_[size_t(i)];
        for (int x = 0; x < count; ++x) {
            hb[x] += k * vb[x + i];
            hg[x] += k * vg[x + i];
            hr[x] += k * vr[x + i];
        }
    }
    const double norm = norm_;
    auto byte = [norm](double sum) {
        // Truncated, not rounded; the quotient cannot pass 255 but is held there all the same.
        return norm > 0.001 ? uint8_t(std::min(std::trunc(sum / norm), 255.0)) : uint8_t(0);
    };
    for (int x = 0; x < count; ++x) {
        blurred[3 * x] = byte(hb[x]);
        blurred[3 * x + 1] = byte(hg[x]);
        blurred[3 * x + 2] = byte(hr[x]);
    }
}
