/*
 * Keeps one tone-curve channel as a 256-entry level table built from a list of control points.
 * rebuild draws straight or spline pieces between neighbouring points into the table, then fills
 * the entries before the first point and after the last with those points' levels. Manual editing
 * writes the table directly; saveTable and restoreTable keep the copy that manual mode falls back
 * to. The stream methods write and read the table together with its points.
 */
#include "ui/controls/CurveChannel.h"

#include "libs/GCL/GStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Clamps a 64-bit value into a level: -5 gives 0, and 300 gives 255.
uint8_t clampLevel(int64_t v)
{
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}
} // namespace

// Both tables start as the identity; reset then rebuilds the two-point curve and copies it into
// savedTable.
CurveChannel::CurveChannel(uint8_t k) : kind(k)
{
    for (int i = 0; i < 256; ++i)
        table[i] = savedTable[i] = uint8_t(i);
    reset();
}

void CurveChannel::reset()
{
    setIdentity();
    saveTable();
}

void CurveChannel::setIdentity()
{
    points = {GPoint(0, 0), GPoint(255, 255)};
    rebuild(CurveLinear);
}

void CurveChannel::setWhitePoint(int v)
{
    // With v = 128 the slope is 255 / 128, so entry 64 becomes trunc(127.5 + 0.5) = 128, and every
    // entry from 128 onwards is 255.
    points = {GPoint(0, 0), GPoint(v, 255), GPoint(255, 255)};
    rebuild(CurveLinear);
}

bool CurveChannel::isIdentity() const
{
    // Only the table is checked; the points are not looked at.
    for (int i = 0; i < 256; ++i)
        if (table[i] != i)
            return false;
    return true;
}

void CurveChannel::smooth()
{
    uint8_t old[256];
    // The means are taken from this copy so that each one reads unsmoothed values: neighbours 10,
    // 20, 30, 40, 50 give 150 / 5 = 30, and entry 1 counts entry 0 twice.
    std::memcpy(old, table, 256);
    for (int i = 1; i <= 254; ++i) {
        int sum = 0;
        for (int k = i - 2; k <= i + 2; ++k)
            sum += old[std::clamp(k, 0, 255)];
        table[i] = uint8_t(sum / 5);
    }
}

// The whole table is kept, so that switching to manual mode starts from the table of the last
// reset rather than from a single entry of it.
void CurveChannel::saveTable()
{
    std::memcpy(savedTable, table, 256);
}

void CurveChannel::restoreTable()
{
    std::memcpy(table, savedTable, 256);
}

void CurveChannel::rebuild(uint8_t mode)
{
    const int n = int(points.size());
    // With no points the table is left as it was.
    if (n == 0)
        return;
    // Piece i runs from point i to point i + 1; at either end the missing outer neighbour repeats
    // the end point. For three points, i = 0 uses 0, 0, 1, 2. The last pass, with b == c, draws
    // nothing in linear mode.
    for (int i = 0; i < n; ++i) {
        int a = i == 0 ? 0 : i - 1;
        int b = i;
        int c = i + 1 == n ? i : i + 1;
        int d = i + 2 < n ? i + 2 : (i + 1 < n ? i + 1 : i);
        if (mode == CurveLinear)
            drawLinearSegment(points[b], points[c]);
        else
            drawSplineSegment(points[a], points[b], points[c], points[d]);
    }
    const GPoint& first = points.front();
    for (int x = 0; x < std::min(first.x, 256); ++x)
        table[x] = clampLevel(first.y);
    const GPoint& last = points.back();
    // Computed in 64 bits so that a last x of the largest int does not overflow when 1 is added.
    for (int64_t x = std::max<int64_t>(int64_t(last.x) + 1, 0); x <= 255; ++x)
        table[x] = clampLevel(last.y);
}

void CurveChannel::drawLinearSegment(const GPoint& p1, const GPoint& p2)
{
    if (p1.x >= p2.x)
        return;
    const double slope = (double(p2.y) - double(p1.y)) / (double(p2.x) - double(p1.x));
    // Only the part of the segment over 0..255 is walked, so a stored point far outside cannot
    // make the walk long; a segment starting inside the table is walked exactly as drawn.
    const int64_t from = std::max<int64_t>(p1.x, 0);
    const int64_t to = std::min<int64_t>(p2.x, 255);
    // A piece starting left of the table is entered at x = 0: p1.x = -10 gives p1.y + 10 * slope.
    double v = double(p1.y) + slope * double(from - p1.x);
    for (int64_t x = from; x <= to; ++x) {
        // Adding 0.5 and truncating rounds the non-negative levels to the nearest value; the clamp
        // keeps the cast to 64 bits defined.
        table[x] = clampLevel(int64_t(std::trunc(std::clamp(v + 0.5, -1e9, 1e9))));
        v += slope;
    }
}

void CurveChannel::drawSplineSegment(const GPoint& p0, const GPoint& p1, const GPoint& p2, const GPoint& p3)
{
    // Coefficients in 64 bits: stored points may hold any 32-bit value.
    const int64_t ax = -int64_t(p0.x) + 3 * int64_t(p1.x) - 3 * int64_t(p2.x) + p3.x;
    const int64_t bx = 2 * int64_t(p0.x) - 5 * int64_t(p1.x) + 4 * int64_t(p2.x) - p3.x;
    const int64_t cx = int64_t(p2.x) - p0.x;
    const int64_t dx = 2 * int64_t(p1.x);
    const int64_t ay = -int64_t(p0.y) + 3 * int64_t(p1.y) - 3 * int64_t(p2.y) + p3.y;
    const int64_t by = 2 * int64_t(p0.y) - 5 * int64_t(p1.y) + 4 * int64_t(p2.y) - p3.y;
    const int64_t cy = int64_t(p2.y) - p0.y;
    const int64_t dy = 2 * int64_t(p1.y);
    double t = 0.0;
    // The Catmull-Rom form halves a t^3 + b t^2 + c t + d, which gives p1 at t = 0 and tends to p2
    // at t = 1. The 1000 samples stop at t = 0.999, and where several samples round to the same
    // entry, the last one is kept.
    for (int k = 0; k < 1000; ++k) {
        const double t2 = t * t, t3 = t2 * t;
        const double X = (double(ax) * t3 + double(bx) * t2 + double(cx) * t + double(dx)) * 0.5;
        const double Y = (double(ay) * t3 + double(by) * t2 + double(cy) * t + double(dy)) * 0.5;
        const int xi = clampLevel(int64_t(std::trunc(std::clamp(X + 0.5, -1e12, 1e12))));
        const int yi = clampLevel(int64_t(std::trunc(std::clamp(Y + 0.5, -1e12, 1e12))));
        table[xi] = uint8_t(yi);
        t += 1.0 / 1000.0;
    }
}

bool CurveChannel::writeToStream(GStream& stream) const
{
    if (stream.write(table, 256) != 256)
        return false;
    const uint32_t n = uint32_t(points.size());
    const uint8_t count[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    if (stream.write(count, 4) != 4)
        return false;
    bool all = true;
    for (const GPoint& p : points)
        all = p.write(stream) && all;
    return all;
}

bool CurveChannel::readFromStream(GStream& stream)
{
    // The table is overwritten before the count is checked, so a refused or short stream still
    // leaves the new table in place.
    if (stream.read(table, 256) != 256)
        return false;
    uint8_t count[4];
    if (stream.read(count, 4) != 4)
        return false;
    // Little-endian: the bytes 03 00 00 00 give 3.
    const uint32_t n = uint32_t(count[0]) | uint32_t(count[1]) << 8 | uint32_t(count[2]) << 16 | uint32_t(count[3]) << 24;
    // The count is not trusted: a channel the editor cannot have is refused, and reading stops
    // at the end of the data.
    if (n > uint32_t(kMaxPoints))
        return false;
    points.clear();
    for (uint32_t i = 0; i < n; ++i) {
        GPoint p;
        if (!p.read(stream))
            return false;
        points.push_back(p);
    }
    return true;
}
