// Template part of ChannelFilters.h: the feathered shape.
#pragma once

#include "model/pixels/EnvProgress.h"

#include <algorithm>

template <typename Inside>
void featherShape(uint8_t* data, int width, int height, int areaLeft, int areaTop, int areaRight, int areaBottom,
                  const GaussianKernel& kernel, bool subtract, Inside&& inside)
{
    envProgressPercent(0);
    if (areaLeft > areaRight || areaTop > areaBottom || width <= 0 || height <= 0) {
        envProgressPercent(0);
        return;
    }
    const int r = kernel.radius;
    const int window = 2 * r + 1;
    const double* w = kernel.weights.data();
    const int columns = areaRight - areaLeft + 1 + 2 * r;
    std::vector<double> columnSums(static_cast<size_t>(columns));
    // The shape rows of the window, each evaluated once: row m lives in slot m mod window.
    std::vector<uint8_t> shapeRows(size_t(columns) * size_t(window));
    auto shapeRow = [&](int m) { return shapeRows.data() + size_t(((m % window) + window) % window) * size_t(columns); };
    auto evaluate = [&](int m) {
        uint8_t* out = shapeRow(m);
        const int mc = std::clamp(m, 0, height - 1);
        for (int i = 0; i < columns; ++i)
            out[i] = inside(std::clamp(areaLeft - r + i, 0, width - 1), mc) ? 255 : 0;
    };
    for (int m = areaTop - r; m < areaTop + r; ++m)
        evaluate(m);
    const int rowSpan = areaBottom - areaTop;
    for (int y = areaTop; y <= areaBottom; ++y) {
        if (rowSpan > 0 && (int64_t(y) * 100 / rowSpan) % 5 == 0)
            envProgressPercent(int(int64_t(y) * 100 / rowSpan));
        evaluate(y + r);
        std::fill(columnSums.begin(), columnSums.end(), 0.0);
        for (int m = y - r; m <= y + r; ++m) {
            const uint8_t* shape = shapeRow(m);
            const double wm = w[m - (y - r)];
            for (int i = 0; i < columns; ++i)
                columnSums[size_t(i)] += wm * double(shape[i]);
        }
        uint8_t* row = data + size_t(y) * size_t(width);
        for (int x = areaLeft; x <= areaRight; ++x) {
            double sum = 0.0;
            const double* cs = columnSums.data() + (x - areaLeft);
            for (int k = 0; k <= 2 * r; ++k)
                sum += w[k] * cs[k];
            const int g = kernel.sumSquared > 0.001 ? int(sum / kernel.sumSquared) : 0;
            const int v = row[x];
            row[x] = uint8_t(subtract ? std::max(v - g, 0) : std::min(v + g, 255));
        }
    }
    envProgressPercent(0);
}
