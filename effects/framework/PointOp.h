// The row loop of the point operations: every pixel of a rectangle through one function of its
// colour, gated by the mask, alpha never written, rows in bands on the worker pool.
#pragma once
#include "effects/framework/PointTables.h"
#include "model/picture/Effect.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GParallel.h"

#include <algorithm>
#include <array>
#include <cstdint>

// Rectangles above this many pixels report progress, one step per row.
constexpr int64_t kProgressPixels = 160000;

// The rectangle clipped to the map; false when the maps and mask differ in size.
inline bool clipApplyRect(const GRect& rect, const PixMapARGB32& destination, const PixMapARGB32& source,
                          const PixChannel* mask, GRect& clipped)
{
    if (source.width() != destination.width() || source.height() != destination.height() ||
        (mask && (mask->width() != destination.width() || mask->height() != destination.height())))
        return false;
    clipped = GRect(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, destination.width()),
                    std::min(rect.bottom, destination.height()));
    return true;
}

// The progress a rectangle's rows report: none unless reports; else from 0 to last, the rectangle's
// row i stepping first + i.
struct RowSteps {
    bool reports = false;
    int last = 0;
    int first = 0;
};

// Runs body(first, last) for bands of rows [first, last) of the rectangle (picture rows) that
// together cover it once, on the worker pool, which shares out work (the cost of the whole
// rectangle); progress steps in row order on the calling thread.
template <class BandBody>
void forEffectBands(PM::Effect* progress, const GRect& r, int64_t work, RowSteps report, BandBody&& body)
{
    const int rows = r.bottom - r.top;
    if (rows <= 0 || r.right <= r.left)
        return;
    if (report.reports)
        progress->startProgress(report.last);
    auto bands = [&](int first, int last) { body(r.top + first, r.top + last); };
    auto steps = [&](int first, int last) {
        for (int y = first; y < last; ++y)
            progress->stepProgress(report.first + y);
    };
    if (report.reports)
        GParallel::forRows(rows, work, bands, steps);
    else
        GParallel::forRows(rows, work, bands);
}

// As above, the cost the rectangle's pixels, reporting progress one step per row when progress is
// given and the rectangle holds more than kProgressPixels pixels.
template <class BandBody>
void forEffectBands(PM::Effect* progress, const GRect& r, BandBody&& body)
{
    const int64_t pixels = int64_t(r.bottom - r.top) * int64_t(r.right - r.left);
    forEffectBands(progress, r, pixels, {progress && pixels > kProgressPixels, r.bottom - r.top - 1}, body);
}

// Runs body(row) for every row of the rectangle, in bands as forEffectBands with work and report.
template <class RowBody>
void forEffectRows(PM::Effect* progress, const GRect& r, int64_t work, RowSteps report, RowBody&& body)
{
    forEffectBands(progress, r, work, report, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            body(y);
    });
}

// Runs body(row) for every row of the rectangle, in bands as forEffectBands.
template <class RowBody>
void forEffectRows(PM::Effect* progress, const GRect& r, RowBody&& body)
{
    forEffectBands(progress, r, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            body(y);
    });
}

// Row y, columns [left, right), of a filter that reads about each pixel: where the mask byte is not
// 0 the pixel becomes pixel(x, sourceWord) (0x00RRGGBB), elsewhere it keeps the source colour; the
// destination keeps its own alpha. Each pixel's word is read before its result is written.
template <class PixelOp>
void gatedRow(const PixMapARGB32& source, PixMapARGB32& destination, const PixChannel* mask, int y, int left,
              int right, PixelOp&& pixel)
{
    const uint32_t* s = source.row(y);
    uint32_t* d = destination.row(y);
    const uint8_t* m = mask ? mask->row(y) : nullptr;
    for (int x = left; x < right; ++x) {
        const uint32_t in = s[x];
        const uint32_t colour = !m || m[x] != 0 ? pixel(x, in) : in & 0x00FFFFFFu;
        d[x] = (d[x] & 0xFF000000u) | colour;
    }
}

// rgb(sourceWord) answers the new colour as 0x00RRGGBB; the destination keeps its own alpha.
// Where the mask byte is 0 the source colour is copied. Source and destination may be one map.
template <class RgbOp>
bool applyPointOp(PM::Effect* progress, const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                  const PixChannel* mask, RgbOp rgb)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    forEffectRows(progress, r, [&](int y) {
        // Locals, not captures, for the bounds and the operation: the stores through the row
        // could otherwise change them as far as the compiler knows, which keeps the loop scalar.
        const int left = r.left, right = r.right;
        const RgbOp rgbOp = rgb;
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        if (!mask) {
            // The common case without a gate, kept free of branches so that it vectorises.
            for (int x = left; x < right; ++x)
                d[x] = (d[x] & 0xFF000000u) | rgbOp(s[x]);
            return;
        }
        const uint8_t* m = mask->row(y);
        for (int x = left; x < right; ++x) {
            const uint32_t in = s[x];
            const uint32_t colour = m[x] ? rgbOp(in) : in & 0x00FFFFFFu;
            d[x] = (d[x] & 0xFF000000u) | colour;
        }
    });
    return true;
}

// As applyPointOp, for operations that work out a stretch of a row at once, so that the stretch's
// loop vectorises without the mask's gate in it: run(y, x, n, sourceWords, colours) writes the new
// colours 0x00RRGGBB of the n pixels from column x of row y into colours.
template <class RunOp>
bool applyPointRuns(PM::Effect* progress, const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                    const PixChannel* mask, RunOp run)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    forEffectBands(progress, r, [&](int first, int last) {
        constexpr int kStretch = 1024;
        uint32_t colours[kStretch];
        for (int y = first; y < last; ++y) {
            const uint32_t* s = source.row(y);
            uint32_t* d = destination.row(y);
            const uint8_t* m = mask ? mask->row(y) : nullptr;
            for (int x0 = r.left; x0 < r.right; x0 += kStretch) {
                const int n = std::min(kStretch, r.right - x0);
                run(y, x0, n, s + x0, colours);
                if (!m) {
                    // Without a gate the merge is one vectorised pass.
                    for (int i = 0; i < n; ++i)
                        d[x0 + i] = (d[x0 + i] & 0xFF000000u) | colours[i];
                    continue;
                }
                for (int i = 0; i < n; ++i) {
                    const uint32_t in = s[x0 + i];
                    const uint32_t colour = m[x0 + i] ? colours[i] : in & 0x00FFFFFFu;
                    d[x0 + i] = (d[x0 + i] & 0xFF000000u) | colour;
                }
            }
        }
    });
    return true;
}

// The point operation made of one byte table per colour channel (256 entries each): blue through
// blue, green through green, red through red, on the fastest row loop the processor has.
inline bool applyPointTables(PM::Effect* progress, const GRect& rect, PixMapARGB32& destination,
                             const PixMapARGB32& source, const PixChannel* mask, const uint8_t* blue,
                             const uint8_t* green, const uint8_t* red)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const PointTablePath path = pointTablePath();
    const PointTableSet tables(blue, green, red, path);
    const PointTableRow row = pointTableRowFor(path);
    forEffectRows(progress, r, [&](int y) {
        row(destination.row(y) + r.left, source.row(y) + r.left, mask ? mask->row(y) + r.left : nullptr,
            r.right - r.left, tables);
    });
    return true;
}

// The point operation whose new colour depends on the pixel's brightness (its largest colour
// channel) alone: colours[brightness], 0x00RRGGBB, through the fastest loop the processor has.
inline bool applyBrightnessTable(PM::Effect* progress, const GRect& rect, PixMapARGB32& destination,
                                 const PixMapARGB32& source, const PixChannel* mask,
                                 const std::array<uint32_t, 256>& colours)
{
    const BrightnessTable table(colours, pointTablePath());
    return applyPointRuns(progress, rect, destination, source, mask,
                          [&table](int, int, int n, const uint32_t* s, uint32_t* out) { table.row(out, s, n); });
}
