// The separable resampler: nearest, linear or cubic enlarging and exact area-average reduction.
#include "model/pixels/Resample.h"

#include "libs/GCL/GParallel.h"
#include "model/pixels/ProgressListener.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace {

template <int C>
void enlargeRow(const uint8_t* s, float* out, int targetLength, int sourceLength, int channels, int type)
{
    // C fixes the channel count at compile time for 1, 3 and 4; C = 0 uses the runtime count
    // instead.
    const int ch = C ? C : channels;
    const float c = float(sourceLength) / float(targetLength);
    for (int p = 0; p < targetLength; ++p) {
        const float pc = float(p) * c;
        // Adding 2 before truncating makes int() round down here, so e = floor(p x source /
        // target). For example, 4 source pixels to 10 at p = 3 gives pc = 1.2, e = 1 and t = 0.2.
        int e = int(pc + 2.0f) - 2;
        if (e < 0)
            e = 0;
        const float t = pc - float(e);
        float* o = out + ptrdiff_t(p) * ch;
        const uint8_t* se = s + ptrdiff_t(e) * ch;
        if (type == ResampleNearest) {
            for (int k = 0; k < ch; ++k)
                o[k] = float(se[k]);
        } else if (type == ResampleLinear) {
            // The last source pixel has no right neighbour, so it is repeated.
            if (e < sourceLength - 1) {
                for (int k = 0; k < ch; ++k)
                    o[k] = float(se[k]) + t * (float(se[k + ch]) - float(se[k]));
            } else {
                for (int k = 0; k < ch; ++k)
                    o[k] = float(se[k]);
            }
        } else if (type == ResampleCubic) {
            // The neighbours e - 1, e + 1 and e + 2 are clamped to the row by reusing pixel e at
            // either end.
            const uint8_t* sm = e < 1 ? se : se - ch;
            const uint8_t* sh = e >= sourceLength - 1 ? se : se + ch;
            const uint8_t* sg = e >= sourceLength - 2 ? se : se + 2 * ch;
            for (int k = 0; k < ch; ++k) {
                const float m = float(sm[k]), l = float(se[k]), h = float(sh[k]), g = float(sg[k]);
                // This is the Catmull-Rom cubic through m, l, h and g at t, in Horner form. At t =
                // 0 it gives l, and its values can overshoot 0..255, which toByte clamps in
                // resample.
                o[k] = ((t * (t * (t * (g + 3.0f * l - m - 3.0f * h) + (2.0f * m + 4.0f * h - 5.0f * l - g)) +
                              (h - m)) +
                         2.0f * l) *
                        0.5f);
            }
        }
    }
}

template <int C>
void reduceRow(const uint8_t* s, float* out, int targetLength, int sourceLength, int channels)
{
    const int ch = C ? C : channels;
    const float c = float(sourceLength) / float(targetLength);
    const int last = sourceLength - 1;
    // The arrays are sized for the largest channel count resampleRow lets through, which is 64.
    float carry[C ? C : 64];
    float sum[C ? C : 64];
    for (int k = 0; k < ch; ++k)
        carry[k] = float(s[k]);
    int read = 1;
    float f = -1.0f;
    for (int p = 0; p < targetLength; ++p) {
        // For example, with c = 2.5, p = 0 takes pixel 0 from carry, pixel 1 in full and half of
        // pixel 2 (t = 0.5), all over 2.5. The other half of pixel 2 is carried into p = 1, which
        // adds pixels 3 and 4 in full, has t = 0 and carries pixel 5 whole.
        const int full = int(f + c) - int(f) - 1;
        for (int k = 0; k < ch; ++k)
            sum[k] = 0.0f;
        // Float steps can land one pixel past the row on long rows: reads stay on the last pixel.
        for (int n = 0; n < full; ++n, ++read) {
            const uint8_t* px = s + ptrdiff_t(read < last ? read : last) * ch;
            for (int k = 0; k < ch; ++k)
                sum[k] += float(px[k]);
        }
        const float t = f + c - float(int(f + c));
        const uint8_t* px = s + ptrdiff_t(read < last ? read : last) * ch;
        float* o = out + ptrdiff_t(p) * ch;
        for (int k = 0; k < ch; ++k) {
            const float v = float(px[k]);
            // Dividing by c makes the result the mean over exactly c source pixels, counting
            // partly covered ones by their share.
            o[k] = (sum[k] + carry[k] + t * v) / c;
            carry[k] = (1.0f - t) * v;
        }
        ++read;
        f += c;
    }
}

template <int C>
void resampleRowFor(const uint8_t* s, float* out, int targetLength, int sourceLength, int channels, int type)
{
    // When the lengths are equal, the bytes are copied as floats and the type plays no part.
    if (sourceLength < targetLength)
        enlargeRow<C>(s, out, targetLength, sourceLength, channels, type);
    else if (targetLength < sourceLength)
        reduceRow<C>(s, out, targetLength, sourceLength, channels);
    else
        for (int i = 0, n = targetLength * (C ? C : channels); i < n; ++i)
            out[i] = float(s[i]);
}

// Rounded and clamped to 0..255; negative or not a number gives 0. Written without branches so
// that whole rows convert in vector registers: above 255, 255 + 0.5 rounds to 255 as well.
inline uint8_t toByte(float v)
{
    const float high = v > 255.0f ? 255.0f : v;
    return v >= 0.0f ? uint8_t(int(high + 0.5f)) : uint8_t(0);
}

// Four horizontally resampled source rows, kept while the vertical window moves down.
class RowCache {
public:
    RowCache(float* storage, int rowFloats) : storage_(storage), rowFloats_(rowFloats) {}

    // The row, resampled on first use; rows of the current window [low, high] are never evicted.
    template <typename Resampler>
    const float* get(int row, int low, int high, Resampler&& resampleInto)
    {
        // A hit returns the slot as it is, so a row is resampled only once while it stays cached.
        for (int i = 0; i < 4; ++i)
            if (tags_[i] == row)
                return slot(i);
        // The victim is the first slot whose row lies outside the window, and empty slots (tag -1)
        // always do. Every caller here uses a window of at most four rows, and the four tags are
        // distinct, so such a slot always exists; earlier pointers into the window therefore stay
        // valid.
        int victim = 0;
        for (int i = 0; i < 4; ++i) {
            if (tags_[i] < low || tags_[i] > high) {
                victim = i;
                break;
            }
        }
        tags_[victim] = row;
        resampleInto(row, slot(victim));
        return slot(victim);
    }

private:
    float* slot(int i) { return storage_ + ptrdiff_t(i) * rowFloats_; }
    float* storage_;
    int rowFloats_;
    int tags_[4] = {-1, -1, -1, -1};
};

} // namespace

void resampleRow(const uint8_t* sourceRow, float* out, int targetLength, int sourceLength, int channels, int type)
{
    // Bad sizes or more than 64 channels leave out unwritten.
    if (targetLength <= 0 || sourceLength <= 0 || channels <= 0 || channels > 64)
        return;
    // Counts 1, 3 and 4 get loops with a fixed channel count; every other count, 2 included, takes
    // the generic loop.
    switch (channels) {
    case 1: resampleRowFor<1>(sourceRow, out, targetLength, sourceLength, 1, type); break;
    case 3: resampleRowFor<3>(sourceRow, out, targetLength, sourceLength, 3, type); break;
    case 4: resampleRowFor<4>(sourceRow, out, targetLength, sourceLength, 4, type); break;
    default: resampleRowFor<0>(sourceRow, out, targetLength, sourceLength, channels, type); break;
    }
}

bool resample(const uint8_t* source, uint8_t* target, int targetWidth, int targetHeight, int sourceWidth,
              int sourceHeight, int channels, int type, GProgressListener* listener)
{
    // The guard calls end on every way out of resample: the early false returns before begin, the
    // normal return and the bad_alloc path.
    struct EndGuard {
        GProgressListener* listener;
        ~EndGuard()
        {
            if (listener)
                listener->end();
        }
    } endGuard{listener};

    if (targetWidth <= 0 || targetHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || channels <= 0 ||
        channels > 64)
        return false;
    const size_t rowFloats = size_t(targetWidth) * size_t(channels);
    // Each band of target rows has its own row buffers; a refused one fails the whole call.
    auto rowBuffers = [&](size_t rows) {
        // The trailing () zeroes the floats. A refused buffer is turned into bad_alloc so that it
        // leaves the band and is answered as false further down.
        std::unique_ptr<float[]> buffer(new (std::nothrow) float[rowFloats * rows]());
        if (!buffer)
            throw std::bad_alloc();
        return buffer;
    };
    // The reduction's row plan, stepped exactly as one pass down the rows steps it, so that a band
    // can start anywhere: the first source row read for target row i, how many rows are taken in
    // full, and the share t of the partly covered row after them (whose rest is carried on).
    struct Step {
        int read, full;
        float t;
    };
    std::unique_ptr<Step[]> plan;
    // r is the number of source rows per target row: above 1 the rows are reduced, below 1 they
    // are enlarged.
    const double r = double(sourceHeight) / double(targetHeight);
    if (sourceHeight > targetHeight) {
        plan.reset(new (std::nothrow) Step[size_t(targetHeight)]);
        if (!plan)
            return false;
        // This uses the same start as reduceRow: row 0 comes in through the carry, reading begins
        // at row 1, and read moves past the full rows and the partly covered one.
        int read = 1;
        double f = -1.0;
        for (int i = 0; i < targetHeight; ++i) {
            const int full = int(f + r) - int(f) - 1;
            plan[size_t(i)] = {read, full, float(f + r - double(int(f + r)))};
            read += full + 1;
            f += r;
        }
    }
    if (listener)
        listener->begin(uint32_t(targetHeight));

    const size_t sourceRowBytes = size_t(sourceWidth) * size_t(channels);
    auto horizontal = [&](int row, float* out) {
        resampleRow(source + size_t(row) * sourceRowBytes, out, targetWidth, sourceWidth, channels, type);
    };
    auto emit = [&](int i, const float* values) {
        // A local count: the byte stores could otherwise alias it and reload it every step.
        const size_t n = rowFloats;
        // Target rows are packed, each targetWidth x channels bytes long.
        uint8_t* t = target + size_t(i) * n;
        for (size_t k = 0; k < n; ++k)
            t[k] = toByte(values[k]);
    };
    const int lastRow = sourceHeight - 1;

    auto reduceRows = [&](int first, int last) {
        // Area average over rows; the partly covered last row is carried into the next one.
        const float scale = float(1.0 / r);
        // The four rows hold the carried share, the running sum, the current resampled row and the
        // output row.
        std::unique_ptr<float[]> buffers = rowBuffers(4);
        float* carry = buffers.get();
        float* sum = carry + rowFloats;
        float* row = sum + rowFloats;
        float* out = row + rowFloats;
        // A band that starts at row 0 carries source row 0 in full. A later band rebuilds the
        // carry from the previous target row's step: its partly covered row weighted by 1 - t,
        // which is exactly what a pass from the top would have carried.
        if (first == 0) {
            horizontal(0, carry);
        } else {
            const Step& before = plan[size_t(first - 1)];
            const int read = before.read + before.full;
            // Reads past the last source row are clamped to it, as in reduceRow.
            horizontal(read < lastRow ? read : lastRow, row);
            for (size_t k = 0; k < rowFloats; ++k)
                carry[k] = (1.0f - before.t) * row[k];
        }
        for (int i = first; i < last; ++i) {
            const Step& step = plan[size_t(i)];
            int read = step.read;
            std::memset(sum, 0, rowFloats * sizeof(float));
            for (int n = 0; n < step.full; ++n, ++read) {
                horizontal(read < lastRow ? read : lastRow, row);
                for (size_t k = 0; k < rowFloats; ++k)
                    sum[k] += row[k];
            }
            const float t = step.t;
            horizontal(read < lastRow ? read : lastRow, row);
            for (size_t k = 0; k < rowFloats; ++k) {
                // Multiplying by 1 / r gives the mean over r source rows.
                out[k] = (sum[k] + carry[k] + t * row[k]) * scale;
                carry[k] = (1.0f - t) * row[k];
            }
            emit(i, out);
        }
    };

    auto copyRows = [&](int first, int last) {
        std::unique_ptr<float[]> out = rowBuffers(1);
        for (int i = first; i < last; ++i) {
            horizontal(i, out.get());
            emit(i, out.get());
        }
    };

    auto enlargeRows = [&](int first, int last) {
        // The buffer holds one output row followed by the cache's four slots.
        std::unique_ptr<float[]> buffers = rowBuffers(5);
        float* out = buffers.get();
        RowCache cache(out + rowFloats, int(rowFloats));
        for (int i = first; i < last; ++i) {
            const double g = r * double(i);
            // This is the same floor as in enlargeRow. For example, 3 source rows to 8 gives r =
            // 0.375, and target row 5 sits at 1.875, so h = 1 and t = 0.875.
            int h = int(g + 2.0) - 2;
            const double td = g - double(h);
            if (h < 0)
                h = 0;
            const float t = float(td);
            if (type == ResampleNearest) {
                // Nearest emits the cached row directly, without copying it.
                emit(i, cache.get(h, h, h, horizontal));
            } else if (type == ResampleLinear) {
                if (h < lastRow) {
                    // The window h..h+1 keeps a cached while b is fetched, so both pointers remain
                    // valid.
                    const float* a = cache.get(h, h, h + 1, horizontal);
                    const float* b = cache.get(h + 1, h, h + 1, horizontal);
                    for (size_t k = 0; k < rowFloats; ++k)
                        out[k] = a[k] + t * (b[k] - a[k]);
                    emit(i, out);
                } else {
                    emit(i, cache.get(lastRow, lastRow, lastRow, horizontal));
                }
            } else if (type == ResampleCubic) {
                // Neighbour rows are clamped at the top and bottom, like the pixels in enlargeRow.
                // The window rm..rg spans at most four rows, so all four pointers stay valid.
                const int rm = h < 1 ? h : h - 1;
                const int rh = h >= lastRow ? h : h + 1;
                const int rg = h >= sourceHeight - 2 ? h : h + 2;
                const float* m = cache.get(rm, rm, rg, horizontal);
                const float* l = cache.get(h, rm, rg, horizontal);
                const float* hh = cache.get(rh, rm, rg, horizontal);
                const float* gg = cache.get(rg, rm, rg, horizontal);
                const float t2 = t * t, t3 = t2 * t;
                // This is the same Catmull-Rom cubic as in enlargeRow, written as weights for m,
                // l, hh and gg. The weights add up to 1 for every t.
                const float w0 = 0.5f * (-t3 + 2.0f * t2 - t);
                const float w1 = 0.5f * (3.0f * t3 - 5.0f * t2 + 2.0f);
                const float w2 = 0.5f * (-3.0f * t3 + 4.0f * t2 + t);
                const float w3 = 0.5f * (t3 - t2);
                for (size_t k = 0; k < rowFloats; ++k)
                    out[k] = w0 * m[k] + w1 * l[k] + w2 * hh[k] + w3 * gg[k];
                emit(i, out);
            } else {
                // An unknown type writes what the horizontal pass leaves: nothing new.
                std::memset(out, 0, rowFloats * sizeof(float));
                emit(i, out);
            }
        }
    };

    auto progress = [&](int first, int last) {
        // Each row index of the range is passed on. ProgressListener redraws only when the
        // percentage changes, so most of these calls show nothing new.
        if (listener)
            for (int i = first; i < last; ++i)
                listener->step(uint32_t(i));
    };
    const int64_t pixels = int64_t(targetWidth) * targetHeight;
    try {
        // The row direction picks the band worker. Each worker uses resampleRow for the width, so
        // a reduction in height can still enlarge horizontally.
        if (sourceHeight > targetHeight)
            GParallel::forRows(targetHeight, pixels, reduceRows, progress);
        else if (sourceHeight == targetHeight)
            GParallel::forRows(targetHeight, pixels, copyRows, progress);
        else
            GParallel::forRows(targetHeight, pixels, enlargeRows, progress);
    } catch (const std::bad_alloc&) {
        // A refused row buffer that reaches this point is answered as false.
        return false;
    }
    return true;
}
