// Relief (effect 31).
#include "effects/stylize/FxRelief.h"

#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"
#include "effects/stylize/TFxReliefDlg.h"

#include "libs/GCL/GPathChoice.h"
#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <numbers>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 20, 2, 50078},
    {BlockEntryKind::Int, 0, 359, 0, 49958},
    {BlockEntryKind::Int, 0, 2, 0, 49767},
});

// B, G and R of a pixel in 16-bit lanes, so that one add sums all three. The samples behind the
// pixel enter as 255 minus each byte, so one sum holds ahead - behind + 255 x dist in every lane:
// at most 2 x 20 x 255, below 65536.
inline uint64_t spread(uint32_t q)
{
    return uint64_t(q & 0xFFu) | uint64_t(q & 0xFF00u) << 8 | uint64_t(q & 0xFF0000u) << 16;
}

// The new colour (0x00RRGGBB) of a pixel p from its lanes' sum.
inline uint32_t reliefColour(uint64_t sum, uint32_t p, int bias, int mode)
{
    int sB = int(sum & 0xFFFF) - bias;
    int sG = int((sum >> 16) & 0xFFFF) - bias;
    int sR = int((sum >> 32) & 0xFFFF) - bias;
    if (mode == 0) {
        sB = sG = sR = (sR + sG + sB) / 3 + 128;
    } else if (mode == 1) {
        sB += 128;
        sG += 128;
        sR += 128;
    } else if (mode == 2) {
        sB += int(p & 255);
        sG += int((p >> 8) & 255);
        sR += int((p >> 16) & 255);
    }
    return uint32_t(std::clamp(sR, 0, 255)) << 16 | uint32_t(std::clamp(sG, 0, 255)) << 8 |
           uint32_t(std::clamp(sB, 0, 255));
}

// What a row of the line's samples needs: per sample its source row (clamped to the picture), its
// column offset and whether it lies behind the pixel.
struct LineRow {
    const uint32_t* const* rows;
    const int* dx;
    int samples;
    int dist;
    int bias;
    int mode;
};

#if defined(__x86_64__) || defined(__i386__)
// Columns [first, last) of a row, where every sample lies inside the picture, four pixels at a
// time: each pixel's samples summed in 16-bit lanes in registers, then reliefColour's integer
// steps lane by lane (the division by 3 as a multiply that truncates as the integer division does
// on every sum it meets). Answers the column where it stopped.
__attribute__((target("avx2"))) int reliefInteriorAvx2(const LineRow& k, int first, int last, const uint32_t* s,
                                                       uint32_t* d, const uint8_t* m)
{
    const __m128i flip = _mm_set1_epi32(0x00FFFFFF);
    const __m256i bias = _mm256_set1_epi16(int16_t(k.bias));
    const __m256i half = _mm256_set1_epi16(128);
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    int x = first;
    for (; x + 4 <= last; x += 4) {
        __m256i acc = _mm256_setzero_si256();
        for (int i = 0; i < k.samples; ++i) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k.rows[i] + x + k.dx[i]));
            if (i < k.dist)
                v = _mm_xor_si128(v, flip);
            acc = _mm256_add_epi16(acc, _mm256_cvtepu8_epi16(v));
        }
        const __m256i sums = _mm256_sub_epi16(acc, bias);
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        __m128i colour;
        if (k.mode == 0) {
            // B + G and R + 0 in 32-bit lanes, then their sum in the low half of each pixel's 64 bits.
            const __m256i pairs = _mm256_madd_epi16(sums, _mm256_set1_epi64x(0x0000000100010001LL));
            const __m256i total = _mm256_add_epi32(pairs, _mm256_srli_epi64(pairs, 32));
            const __m256i third = _mm256_sub_epi32(_mm256_srai_epi32(_mm256_mullo_epi32(total, _mm256_set1_epi32(21846)), 16),
                                                   _mm256_srai_epi32(total, 31));
            const __m256i grey = _mm256_min_epi32(_mm256_max_epi32(_mm256_add_epi32(third, _mm256_set1_epi32(128)),
                                                                   _mm256_setzero_si256()),
                                                  _mm256_set1_epi32(255));
            const __m256i words = _mm256_mullo_epi32(grey, _mm256_set1_epi32(0x010101));
            colour = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(words, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
        } else {
            __m256i lanes = sums;
            if (k.mode == 1)
                lanes = _mm256_add_epi16(lanes, half);
            else if (k.mode == 2)
                lanes = _mm256_add_epi16(lanes, _mm256_cvtepu8_epi16(p));
            // Saturating to bytes is the clamp to 0..255; the pack works within 128-bit halves.
            const __m256i bytes = _mm256_packus_epi16(lanes, lanes);
            colour = _mm256_castsi256_si128(_mm256_permute4x64_epi64(bytes, 0x08));
            colour = _mm_andnot_si128(alpha, colour);
        }
        const __m128i target = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
        if (m) {
            // Pixels the mask leaves keep their source colour.
            int gate = 0;
            std::memcpy(&gate, m + x, 4);
            const __m128i closed = _mm_cvtepi8_epi32(_mm_cmpeq_epi8(_mm_cvtsi32_si128(gate), _mm_setzero_si128()));
            colour = _mm_blendv_epi8(colour, _mm_andnot_si128(alpha, p), closed);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_or_si128(_mm_and_si128(target, alpha), colour));
    }
    return x;
}
#endif

} // namespace

FxRelief::FxRelief()
{
    panel_ = new TFxReliefDlg(nullptr, this);
    initDefaults();
}

GString FxRelief::displayName() const
{
    return LoadRStrG(49950);
}

void FxRelief::setPreset(int n)
{
    if (n == 0)
        resetParams();
}

bool FxRelief::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                     const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = source.width(), H = source.height();
    // The line is sampled in 16.16 steps of the single-precision angle.
    const float a = float(int(direction)) * float(std::numbers::pi) / 180.0f;
    const int64_t cs = int64_t(std::trunc(double(std::cos(a)) * 65536));
    const int64_t sn = int64_t(std::trunc(double(std::sin(a)) * 65536));
    const int dist = std::clamp(int(distance), 0, 20);
    const int md = mode;
    // The offsets of the samples, the same for every pixel.
    std::vector<int> dx, dy;
    for (int i = -dist; i < dist; ++i) {
        dx.push_back(int((cs * i) >> 16));
        dy.push_back(int((sn * i) >> 16));
    }

    const int samples = int(dx.size());
    int minDx = 0, maxDx = 0;
    for (int v : dx) {
        minDx = std::min(minDx, v);
        maxDx = std::max(maxDx, v);
    }
    // Columns whose samples all lie inside the picture need no clamping.
    const int innerFirst = std::min(std::max(r.left, -minDx), r.right);
    const int innerLast = std::max(innerFirst, std::min(r.right, W - maxDx));

    const int w = r.right - r.left;
    const int bias = 255 * dist;
#if defined(__x86_64__) || defined(__i386__)
    if (gcpuHasAvx2() && innerFirst < innerLast) {
        forEffectBands(this, r, [&](int firstRow, int lastRow) {
            std::vector<const uint32_t*> rows(static_cast<size_t>(samples));
            for (int y = firstRow; y < lastRow; ++y) {
                for (int k = 0; k < samples; ++k)
                    rows[size_t(k)] = source.row(std::clamp(y + dy[size_t(k)], 0, H - 1));
                const LineRow line{rows.data(), dx.data(), samples, dist, bias, md};
                const uint32_t* s = source.row(y);
                uint32_t* d = destination.row(y);
                const uint8_t* m = mask ? mask->row(y) : nullptr;
                // The columns whose samples the picture's edges clamp, one pixel at a time.
                auto plain = [&](int from, int to) {
                    for (int x = from; x < to; ++x) {
                        if (m && m[x] == 0) {
                            d[x] = (d[x] & 0xFF000000u) | (s[x] & 0x00FFFFFFu);
                            continue;
                        }
                        uint64_t sum = 0;
                        for (int k = 0; k < samples; ++k)
                            sum += spread(rows[size_t(k)][std::clamp(x + dx[size_t(k)], 0, W - 1)] ^
                                          (k < dist ? 0xFFFFFFu : 0u));
                        d[x] = (d[x] & 0xFF000000u) | reliefColour(sum, s[x], bias, md);
                    }
                };
                plain(r.left, innerFirst);
                plain(reliefInteriorAvx2(line, innerFirst, innerLast, s, d, m), r.right);
            }
        });
        return true;
    }
#endif

    forEffectBands(this, r, [&](int firstRow, int lastRow) {
        std::vector<uint64_t> sums(static_cast<size_t>(w));
        for (int y = firstRow; y < lastRow; ++y) {
            const uint32_t* s = source.row(y);
            uint32_t* d = destination.row(y);
            const uint8_t* m = mask ? mask->row(y) : nullptr;
            // Summed per sample along the row: each sample reads one run of its clamped source row.
            std::fill(sums.begin(), sums.end(), 0);
            uint64_t* acc = sums.data();
            for (int k = 0; k < samples; ++k) {
                const uint32_t* row = source.row(std::clamp(y + dy[size_t(k)], 0, H - 1));
                const int off = dx[size_t(k)];
                const uint32_t flip = k < dist ? 0xFFFFFFu : 0u;
                for (int x = r.left; x < innerFirst; ++x)
                    acc[x - r.left] += spread(row[std::clamp(x + off, 0, W - 1)] ^ flip);
                for (int x = innerFirst; x < innerLast; ++x)
                    acc[x - r.left] += spread(row[x + off] ^ flip);
                for (int x = innerLast; x < r.right; ++x)
                    acc[x - r.left] += spread(row[std::clamp(x + off, 0, W - 1)] ^ flip);
            }
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = s[x];
                if (m && m[x] == 0) {
                    d[x] = (d[x] & 0xFF000000u) | (p & 0x00FFFFFFu);
                    continue;
                }
                d[x] = (d[x] & 0xFF000000u) | reliefColour(acc[x - r.left], p, bias, md);
            }
        }
    });
    return true;
}

uint8_t* FxRelief::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxRelief::takeParamBlock()
{
    distance.setFromOutside(theBlock.value(0));
    direction.setFromOutside(theBlock.value(1));
    mode.setFromOutside(theBlock.value(2));
}
