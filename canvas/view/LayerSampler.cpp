// Scaling one layer into the rows of a block.
#include "canvas/view/LayerSampler.h"

#include "canvas/view/BlockReduction.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// blendPixel's normal mode, inline so that the row loops make no call per pixel; any other mode
// goes through blendPixel. The overlay's alpha (one more above 127) and the transparency decide
// the base's share h of 256.
inline int baseShare(uint32_t overlay, int fixedT)
{
    int alpha = int(overlay >> 24);
    alpha += alpha > 127 ? 1 : 0;
    return 255 - (((255 - fixedT) * alpha) >> 8);
}

// (h x base + (256 - h) x overlay) >> 8 per channel, blue and red in one multiply: each product
// stays within its 16 bits for h in 0..256, which every transparency of 0..100 gives.
inline uint32_t blendShare(uint32_t base, uint32_t overlay, uint32_t h)
{
    const uint32_t br = ((base & 0xFF00FFu) * h + (overlay & 0xFF00FFu) * (256 - h)) >> 8 & 0xFF00FFu;
    const uint32_t g = ((base & 0xFF00u) * h + (overlay & 0xFF00u) * (256 - h)) >> 8 & 0xFF00u;
    return br | g;
}

// The same per channel for any h, as blendPixel computes it.
inline uint32_t blendNormal(uint32_t base, uint32_t overlay, int fixedT)
{
    const int h = baseShare(overlay, fixedT);
    auto weigh = [h](uint32_t a, uint32_t r) {
        return uint32_t(((h * (int(a) - int(r)) + int(r) * 256) >> 8) & 0xFF);
    };
    return weigh(base >> 16 & 0xFF, overlay >> 16 & 0xFF) << 16 | weigh(base >> 8 & 0xFF, overlay >> 8 & 0xFF) << 8 |
           weigh(base & 0xFF, overlay & 0xFF);
}

// How a row blends its samples into the block.
struct RowBlend {
    RowBlend(int mode, int transparency)
        : mode(mode), transparency(transparency), fixedT(transparency * 256 / 100),
          normal(mode == BlendNormal || mode < 0 || mode >= BlendModeCount), shares(normal && fixedT >= 0 && fixedT <= 256)
    {
    }
    uint32_t operator()(uint32_t base, uint32_t overlay) const
    {
        if (shares && fixedT == 0 && (overlay >> 24) == 255)
            return overlay & 0xFFFFFF;
        if (shares)
            return blendShare(base, overlay, uint32_t(baseShare(overlay, fixedT)));
        return normal ? blendNormal(base, overlay, fixedT) : blendPixel(base, overlay, mode, transparency);
    }

    int mode;
    int transparency;
    int fixedT;
    bool normal;
    // Normal mode with a transparency of 0..100.
    bool shares;
};

// Blue and red, green and alpha of a pixel in the low bytes of two 32-bit fields, so that one
// 64-bit multiply weighs two channels: sums of up to 6 x 6 weights of 256 stay below 2^32 per field.
inline uint64_t blueRed(uint64_t p)
{
    return (p | p << 16) & 0x000000FF000000FFull;
}
inline uint64_t greenAlpha(uint64_t p)
{
    return (p >> 8 | p << 8) & 0x000000FF000000FFull;
}

// sum / total for sum <= 255 x total and total <= 1536^2, given 1 / total: (sum + 0.5) / total lies
// at least 0.5 / total away from an integer, far beyond the rounding of the doubles.
inline uint32_t divide(uint32_t sum, double inverseTotal)
{
    return uint32_t(int32_t((double(int32_t(sum)) + 0.5) * inverseTotal));
}

// Blends the samples of columns [first, last) into the block row. A sample with alpha 0 leaves the
// block pixel alone unless present(c) says that it averages pixels that are not all transparent;
// opaque samples replace it in the plain case.
template <typename Present>
void blendLine(uint32_t* dst, const uint32_t* line, int first, int last, const RowBlend& blend, Present present)
{
    if (blend.shares && blend.fixedT == 0) {
        int c = first;
#if defined(__SSE2__)
        // blendShare four pixels at a time in 16-bit lanes: x h + y (256 - h) stays below 2^16.
        // Opaque samples come out as themselves (h is 0); groups with a transparent sample are
        // mended lane by lane afterwards.
        const __m128i zero = _mm_setzero_si128();
        const __m128i full = _mm_set1_epi16(256);
        const __m128i c255 = _mm_set1_epi32(255);
        const __m128i colour = _mm_set1_epi32(0xFFFFFF);
        for (; c + 4 <= last; c += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + c));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + c));
            const __m128i alpha = _mm_srli_epi32(s, 24);
            // baseShare: alpha gains one above 127.
            const __m128i weighted = _mm_srli_epi32(_mm_mullo_epi16(_mm_add_epi32(alpha, _mm_srli_epi32(alpha, 7)), c255), 8);
            const __m128i h = _mm_sub_epi32(c255, weighted);
            const __m128i h2 = _mm_or_si128(h, _mm_slli_epi32(h, 16));
            const __m128i hLo = _mm_unpacklo_epi32(h2, h2), hHi = _mm_unpackhi_epi32(h2, h2);
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), hLo),
                                                            _mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), _mm_sub_epi16(full, hLo))),
                                              8);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), hHi),
                                                            _mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), _mm_sub_epi16(full, hHi))),
                                              8);
            // Transparent samples that stand for transparent pixels only keep the block's.
            __m128i keep = _mm_cmpeq_epi32(alpha, zero);
            if (const int transparent = _mm_movemask_ps(_mm_castsi128_ps(keep))) {
                auto kept = [&](int i) { return (transparent >> i & 1) && !present(c + i) ? -1 : 0; };
                keep = _mm_setr_epi32(kept(0), kept(1), kept(2), kept(3));
            }
            const __m128i mixed = _mm_and_si128(_mm_packus_epi16(lo, hi), colour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + c), _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, mixed)));
        }
#endif
        for (; c < last; ++c) {
            const uint32_t s = line[c];
            const uint32_t a = s >> 24;
            if (a == 255)
                dst[c] = s & 0xFFFFFF;
            else if (a != 0 || present(c))
                dst[c] = blendShare(dst[c], s, uint32_t(baseShare(s, 0)));
        }
        return;
    }
    for (int c = first; c < last; ++c) {
        if ((line[c] >> 24) != 0 || present(c))
            dst[c] = blend(dst[c], line[c]);
    }
}

} // namespace

Span makeSpan(int64_t f, int64_t step, int lo, int len, bool clamp)
{
    Span s;
    const int64_t x0 = (f >> 16) - lo;
    // The end column and its weight come from the unclamped span; the layer's edge only cuts it.
    const int64_t end = std::min(((f + step) >> 16) - lo, x0 + maxSpan - 1);
    const int64_t x1 = std::max(x0, std::min<int64_t>(end, len - 1));
    const uint32_t firstW = uint32_t((65536 - (f & 0xFFFF)) >> 8);
    const uint32_t lastW = uint32_t(((f + step) & 0xFFFF) >> 8);
    for (int64_t c = x0; c <= x1; ++c) {
        uint32_t w = c == x0 ? firstW : (c == end ? lastW : 256u);
        if (!clamp && (c < 0 || c >= len))
            w = 0;
        // Columns of weight 0 add nothing (the end of an even span at zoom 0.5, for one).
        if (w == 0)
            continue;
        s.pos[s.count] = int(std::clamp<int64_t>(c, 0, len - 1));
        s.weight[s.count++] = w;
        s.total += w;
    }
    return s;
}

ClipRect LayerSampler::readArea(const PM::Layer& layer, const GRect& src)
{
    const ClipRect lr = layer.rect();
    const int w = lr.right - lr.left, h = lr.bottom - lr.top;
    if (w <= 0 || h <= 0)
        return ClipRect();
    // The source rectangle's right and bottom are read; the margin covers the spans' ends, and
    // clamping keeps the background's edge columns and rows, which it repeats outside, inside.
    const int left = std::clamp(src.left - 2 - lr.left, 0, w - 1);
    const int top = std::clamp(src.top - 2 - lr.top, 0, h - 1);
    return ClipRect(left, top, std::clamp(src.right + 3 - lr.left, left + 1, w),
                    std::clamp(src.bottom + 3 - lr.top, top + 1, h));
}

bool LayerSampler::prepare(const BlockContext& b, int layerIndex)
{
    return prepare(b, b.picture->layer(layerIndex), layerIndex == 0);
}

bool LayerSampler::prepare(const BlockContext& b, const PM::Layer* layer, bool background)
{
    if (!layer)
        return false;
    const ClipRect lr = layer->rect();
    // The last column's and row's spans end in the source rectangle's right and bottom pixels, so
    // a layer that begins there still counts, whatever the block's size.
    const GRect& src = b.sourceRect;
    if (std::max(lr.left, src.left) > std::min(lr.right - 1, src.right) ||
        std::max(lr.top, src.top) > std::min(lr.bottom - 1, src.bottom))
        return false;
    const ClipRect area = readArea(*layer, src);
    if (area.isEmpty())
        return false;
    // Only the part the block reads needs the layer's composed pixels.
    map_ = layer->composedPixMap(area);
    if (!map_ || map_->width() <= 0 || map_->height() <= 0)
        return false;
    mode_ = layer->mixOp();
    transparency_ = layer->transparency();
    background_ = background;
    top_ = lr.top;
    nearest_ = b.step <= 65536;
    const int lw = map_->width();
    const int cols = std::min(b.picturePart.right - b.picturePart.left, blockWidth);
    first_ = cols;
    last_ = 0;
    if (nearest_) {
        for (int c = 0; c < cols; ++c) {
            int64_t sx = ((b.fixedX + int64_t(c) * b.step) >> 16) - lr.left;
            if (background_)
                sx = std::clamp<int64_t>(sx, 0, lw - 1);
            if (sx < 0 || sx >= lw)
                continue;
            pos_[c] = int(sx);
            first_ = std::min(first_, c);
            last_ = c + 1;
        }
        contiguous_ = b.step == 65536 && first_ < last_ && pos_[last_ - 1] - pos_[first_] == last_ - 1 - first_;
        return first_ < last_;
    }
    Span spans[blockWidth];
    taps_ = 1;
    for (int c = 0; c < cols; ++c) {
        spans[c] = makeSpan(b.fixedX + int64_t(c) * b.step, b.step, lr.left, lw, background_);
        if (spans[c].total == 0)
            continue;
        taps_ = std::max(taps_, spans[c].count);
        first_ = std::min(first_, c);
        last_ = c + 1;
    }
    // Every column reads taps_ positions, an even count so that they go in pairs; those beyond its
    // span weigh 0 and repeat a valid position.
    taps_ += taps_ & 1;
    for (int c = first_; c < last_; ++c) {
        const Span& s = spans[c];
        int* pos = pos_ + c * taps_;
        uint32_t* weight = weight_ + c * taps_;
        for (int i = 0; i < taps_; ++i) {
            pos[i] = i < s.count ? s.pos[i] : (s.count > 0 ? s.pos[0] : 0);
            weight[i] = i < s.count ? s.weight[i] : 0;
        }
        for (int k = 0; k < taps_ / 2; ++k)
            pairWeight_[c * (maxSpan / 2) + k] = weight[2 * k] | weight[2 * k + 1] << 16;
        inverseTotal_[c] = s.total ? 1.0 / s.total : 0.0;
    }
    equalShift_ = b.step == int64_t(2) << 16 ? 1 : (b.step == int64_t(4) << 16 ? 2 : 0);
    findEqualRun(spans);
    return first_ < last_;
}

void LayerSampler::findEqualRun(const Span* spans)
{
    equalFirst_ = equalLast_ = first_;
    const int n = 1 << equalShift_;
    // Equal weights over n consecutive source columns.
    auto equal = [&](int c) {
        const Span& s = spans[c];
        if (equalShift_ == 0 || s.count != n || s.total != 256u * uint32_t(n))
            return false;
        for (int i = 1; i < n; ++i)
            if (s.pos[i] != s.pos[0] + i)
                return false;
        return true;
    };
    int c = first_;
    while (c < last_ && !equal(c))
        ++c;
    const int start = c;
    while (c < last_ && equal(c) && spans[c].pos[0] == spans[start].pos[0] + n * (c - start))
        ++c;
    if (c == start) {
        equalShift_ = 0;
        return;
    }
    equalFirst_ = start;
    equalLast_ = c;
    equalSource_ = spans[start].pos[0];
}

void LayerSampler::renderRows(const BlockContext& b, int first, int last) const
{
    if (nearest_) {
        for (int y = first; y < last; ++y)
            nearestRow(b, y);
        return;
    }
    switch (taps_) {
    case 2: boxRows<1>(b, first, last); break;
    case 4: boxRows<2>(b, first, last); break;
    default: boxRows<3>(b, first, last); break;
    }
}

void LayerSampler::nearestRow(const BlockContext& b, int y) const
{
    const int lh = map_->height();
    int64_t sy = ((b.fixedY + int64_t(y) * b.step) >> 16) - top_;
    if (background_)
        sy = std::clamp<int64_t>(sy, 0, lh - 1);
    if (sy < 0 || sy >= lh)
        return;
    const uint32_t* src = map_->row(int(sy));
    uint32_t gathered[blockWidth];
    const uint32_t* line;
    if (contiguous_) {
        line = src + pos_[first_] - first_;
    } else {
        for (int c = first_; c < last_; ++c)
            gathered[c] = src[pos_[c]];
        line = gathered;
    }
    uint32_t* dst = b.buffer->row(b.picturePart.top + y) + b.picturePart.left;
    blendLine(dst, line, first_, last_, RowBlend(mode_, transparency_), [](int) { return false; });
}

template <int Pairs>
void LayerSampler::boxRows(const BlockContext& b, int first, int last) const
{
    const int lh = map_->height();
    const RowBlend blend(mode_, transparency_);
    const ReduceRow reduce = equalShift_ ? reduceRowFor(equalShift_, reductionPath()) : nullptr;
    uint32_t line[blockWidth];
    for (int y = first; y < last; ++y) {
        const Span rs = makeSpan(b.fixedY + int64_t(y) * b.step, b.step, top_, lh, background_);
        if (rs.total == 0)
            continue;
        const uint32_t* rows[maxSpan];
        for (int j = 0; j < rs.count; ++j)
            rows[j] = map_->row(rs.pos[j]);
        if (reduce && rs.count == 1 << equalShift_ && rs.total == 256u << equalShift_) {
            boxColumns<Pairs>(rows, rs, first_, equalFirst_, line);
            reduce(rows, equalSource_, line + equalFirst_, equalLast_ - equalFirst_);
            boxColumns<Pairs>(rows, rs, equalLast_, last_, line);
        } else {
            boxColumns<Pairs>(rows, rs, first_, last_, line);
        }
        uint32_t* dst = b.buffer->row(b.picturePart.top + y) + b.picturePart.left;
        blendLine(dst, line, first_, last_, blend, [&](int c) { return anyAlpha(c, rows, rs); });
    }
}

bool LayerSampler::anyAlpha(int c, const uint32_t* const* rows, const Span& rs) const
{
    const int* pos = pos_ + c * taps_;
    const uint32_t* weight = weight_ + c * taps_;
    for (int j = 0; j < rs.count; ++j)
        for (int i = 0; i < taps_; ++i)
            if (weight[i] != 0 && (rows[j][pos[i]] >> 24) != 0)
                return true;
    return false;
}

template <int Pairs>
void LayerSampler::boxColumns(const uint32_t* const* rows, const Span& rs, int from, int to, uint32_t* line) const
{
    constexpr int taps = 2 * Pairs;
    const double inverseRows = 1.0 / rs.total;
#if defined(__SSE2__)
    // Channels as 16-bit lanes, two taps per multiply-add; the row weights widen to 64 bits.
    const __m128i zero = _mm_setzero_si128();
    const __m128d half = _mm_set1_pd(0.5);
    __m128i rowWeight[maxSpan];
    for (int j = 0; j < rs.count; ++j)
        rowWeight[j] = _mm_set1_epi32(int(rs.weight[j]));
    for (int c = from; c < to; ++c) {
        const int* pos = pos_ + c * taps;
        const uint32_t* pw = pairWeight_ + c * (maxSpan / 2);
        __m128i weights[Pairs];
        for (int k = 0; k < Pairs; ++k)
            weights[k] = _mm_set1_epi32(int(pw[k]));
        __m128i even = zero, odd = zero; // blue and red, green and alpha
        for (int j = 0; j < rs.count; ++j) {
            const uint32_t* row = rows[j];
            __m128i sum = zero;
            for (int k = 0; k < Pairs; ++k) {
                const __m128i p0 = _mm_cvtsi32_si128(int(row[pos[2 * k]]));
                const __m128i p1 = _mm_cvtsi32_si128(int(row[pos[2 * k + 1]]));
                const __m128i lanes = _mm_unpacklo_epi8(_mm_unpacklo_epi8(p0, p1), zero);
                sum = _mm_add_epi32(sum, _mm_madd_epi16(lanes, weights[k]));
            }
            even = _mm_add_epi64(even, _mm_mul_epu32(sum, rowWeight[j]));
            odd = _mm_add_epi64(odd, _mm_mul_epu32(_mm_srli_epi64(sum, 32), rowWeight[j]));
        }
        const __m128i sums = _mm_or_si128(even, _mm_slli_epi64(odd, 32));
        if (_mm_cvtsi128_si32(_mm_shuffle_epi32(sums, 3)) == 0) {
            line[c] = 0;
            continue;
        }
        // As divide() does, two channels at a time.
        const __m128d inverse = _mm_set1_pd(inverseTotal_[c] * inverseRows);
        const __m128i blueGreen = _mm_cvttpd_epi32(_mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(sums), half), inverse));
        const __m128i redAlpha = _mm_cvttpd_epi32(
            _mm_mul_pd(_mm_add_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(sums, 0x0E)), half), inverse));
        const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(blueGreen, redAlpha), zero);
        line[c] = uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
    }
#else
    for (int c = from; c < to; ++c) {
        const int* pos = pos_ + c * taps;
        const uint32_t* wx = weight_ + c * taps;
        uint64_t br = 0, ga = 0;
        for (int j = 0; j < rs.count; ++j) {
            const uint32_t* row = rows[j];
            uint64_t rowBr = 0, rowGa = 0;
            for (int i = 0; i < taps; ++i) {
                const uint64_t p = row[pos[i]];
                rowBr += blueRed(p) * wx[i];
                rowGa += greenAlpha(p) * wx[i];
            }
            br += rowBr * rs.weight[j];
            ga += rowGa * rs.weight[j];
        }
        const uint32_t alphaSum = uint32_t(ga >> 32);
        if (alphaSum == 0) {
            line[c] = 0;
            continue;
        }
        const double inverse = inverseTotal_[c] * inverseRows;
        line[c] = divide(uint32_t(br), inverse) | divide(uint32_t(ga), inverse) << 8 |
                  divide(uint32_t(br >> 32), inverse) << 16 | divide(alphaSum, inverse) << 24;
    }
#endif
}
