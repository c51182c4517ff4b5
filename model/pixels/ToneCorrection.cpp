// Automatic contrast and colour of a 32-bit map, and the histogram they rest on.
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GParallel.h"

#include <algorithm>
#include <cstring>
#include <mutex>

void PixMapARGB32::histogram(int32_t* counters) const
{
    std::memset(counters, 0, 768 * sizeof(int32_t));
    // Each band counts on its own; integer sums come out the same in any order.
    std::mutex mutex;
    const size_t width = size_t(size_.width);
    GParallel::forRows(size_.height, int64_t(size_.width) * size_.height, [&](int first, int last) {
        int32_t counts[768] = {};
        int32_t* red = counts;
        int32_t* green = counts + 256;
        int32_t* blue = counts + 512;
        const uint32_t* p = data() + size_t(first) * width;
        for (size_t i = 0, n = size_t(last - first) * width; i < n; ++i) {
            const uint32_t v = p[i];
            ++red[(v >> 16) & 0xFF];
            ++green[(v >> 8) & 0xFF];
            ++blue[v & 0xFF];
        }
        std::lock_guard lock(mutex);
        for (int i = 0; i < 768; ++i)
            counters[i] += counts[i];
    });
}

namespace {

struct Tails {
    int low = 0, high = 255;
};

// The first value from each end at which the running count reaches the limit.
Tails tailsOf(const int32_t* counts, int64_t limit)
{
    Tails t;
    int64_t sum = 0;
    for (t.low = 0; t.low < 255; ++t.low) {
        sum += counts[t.low];
        if (sum >= limit)
            break;
    }
    sum = 0;
    for (t.high = 255; t.high > 0; --t.high) {
        sum += counts[t.high];
        if (sum >= limit)
            break;
    }
    return t;
}

// v' = ((v - offset) x factor) >> 8, clipped to 0..255, as a table.
void stretchTable(uint8_t* table, int offset, int factor)
{
    for (int v = 0; v < 256; ++v)
        table[v] = uint8_t(std::clamp(((v - offset) * factor) >> 8, 0, 255));
}

void stretchFor(const Tails& t, uint8_t* table)
{
    const int range = t.high - t.low;
    if (range == 0)
        stretchTable(table, 0, 256);
    else
        stretchTable(table, t.low, 65536 / range);
}

void applyTables(const PixMapARGB32& map, const uint8_t* red, const uint8_t* green, const uint8_t* blue)
{
    const size_t width = size_t(map.width());
    GParallel::forRows(map.height(), int64_t(map.width()) * map.height(), [&](int first, int last) {
        uint32_t* p = map.row(first);
        for (size_t i = 0, n = size_t(last - first) * width; i < n; ++i) {
            const uint32_t v = p[i];
            p[i] = (v & 0xFF000000u) | uint32_t(red[(v >> 16) & 0xFF]) << 16 | uint32_t(green[(v >> 8) & 0xFF]) << 8 |
                   uint32_t(blue[v & 0xFF]);
        }
    });
}

} // namespace

bool PixMapARGB32::autoContrast()
{
    int32_t counts[768];
    histogram(counts);
    const int64_t limit = int64_t(size_.width) * int64_t(size_.height) / 50;
    const Tails red = tailsOf(counts, limit), green = tailsOf(counts + 256, limit), blue = tailsOf(counts + 512, limit);
    // A map of one colour has nothing to stretch; stretching between its channels would only
    // change its hue.
    if (red.low == red.high && green.low == green.high && blue.low == blue.high)
        return true;
    const int lower = std::min({red.low, green.low, blue.low});
    const int upper = std::max({red.high, green.high, blue.high});
    uint8_t table[256];
    if (lower == upper)
        stretchTable(table, 0, 256);
    else
        stretchTable(table, lower, 65536 / (upper - lower));
    applyTables(*this, table, table, table);
    return true;
}

bool PixMapARGB32::autoColor()
{
    int32_t counts[768];
    histogram(counts);
    const int64_t limit = int64_t(size_.width) * int64_t(size_.height) / 50;
    uint8_t red[256], green[256], blue[256];
    stretchFor(tailsOf(counts, limit), red);
    stretchFor(tailsOf(counts + 256, limit), green);
    stretchFor(tailsOf(counts + 512, limit), blue);
    applyTables(*this, red, green, blue);
    return true;
}
