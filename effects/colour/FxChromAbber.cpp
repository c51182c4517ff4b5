// Chromatic aberration (effect 56).
#include "effects/colour/FxChromAbber.h"

#include "effects/colour/TFxChromAbberDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GPathChoice.h"
#include "libs/GCL/GStringTable.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#define PM_X86_64 1
#endif

namespace {

EffectParamBlock theBlock({{BlockEntryKind::Int, -100, 100, 0, 50195}});

// std::floor of a position that passed the range test of sampleChannel (between -2 and the size
// plus 1): the truncation, one less below a negative fraction. Only the sign of a zero may differ
// from std::floor's, which no sum below changes; the library call would cost more than the rest.
inline double floorOfPosition(double v)
{
    const double t = double(int(v));
    return t > v ? t - 1.0 : t;
}

// sampleChannel for one channel of a map of width w and height h: the four neighbours read
// directly where all lie inside, the same sums in the same order; near the edges sampleChannel
// itself.
inline uint32_t sampleInside(double x, double y, const PixMapARGB32& map, int w, int h, int shift)
{
    if (!(x > -2.0 && x < w + 1.0 && y > -2.0 && y < h + 1.0))
        return 255;
    const double fx0 = floorOfPosition(x), fy0 = floorOfPosition(y);
    const int xi = int(fx0), yi = int(fy0);
    if (xi < 0 || yi < 0 || xi + 1 >= w || yi + 1 >= h)
        return uint32_t(FxChromAbber::sampleChannel(x, y, map, shift));
    const double fx = x - fx0, fy = y - fy0;
    const uint32_t* above = map.row(yi) + xi;
    const uint32_t* below = map.row(yi + 1) + xi;
    const double p00 = double((above[0] >> shift) & 0xFF), p01 = double((above[1] >> shift) & 0xFF);
    const double p10 = double((below[0] >> shift) & 0xFF), p11 = double((below[1] >> shift) & 0xFF);
    const double top = p00 + (p01 - p00) * fx;
    const double bottom = p10 + (p11 - p10) * fx;
    return uint32_t(int(top + (bottom - top) * fy) & 0xFF);
}

// The place each channel is sampled from and the map it is sampled in, for one apply.
struct Aberration {
    double cx, cy, radius;
    double k[3]; // red, green, blue
    const PixMapARGB32* map;
    int w, h;
};

constexpr int kShifts[3] = {16, 8, 0};

#if PM_X86_64

// Exact doubles of 64-bit lanes holding 0..255: the lane's bits below those of 2^52.
__attribute__((target("avx2"))) inline __m256d smallAsDouble(__m256i v)
{
    const __m256d twoTo52 = _mm256_set1_pd(4503599627370496.0);
    return _mm256_sub_pd(_mm256_or_pd(_mm256_castsi256_pd(v), twoTo52), twoTo52);
}

// Four pixels of row y from x on, in the same double operations in the same order as the plain
// loop, so every byte is the same. Returns the lanes (bits 0-3) whose samples need the edge rules;
// those are left for the plain loop.
__attribute__((target("avx2"))) int aberrationFourAvx2(const Aberration& g, int x, int y, double rowSquare,
                                                       uint32_t* d)
{
    const __m256d cx = _mm256_set1_pd(g.cx), cy = _mm256_set1_pd(g.cy), radius = _mm256_set1_pd(g.radius);
    const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
    const __m256d xs = _mm256_add_pd(_mm256_set1_pd(double(x)), _mm256_setr_pd(0, 1, 2, 3));
    const __m256d dx = _mm256_sub_pd(cx, xs);
    const __m256d dist = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_set1_pd(rowSquare)));
    const __m256d centre = _mm256_cmp_pd(dist, zero, _CMP_EQ_OQ);
    const __m256d ux = _mm256_blendv_pd(_mm256_div_pd(_mm256_sub_pd(xs, cx), dist), one, centre);
    const __m256d uy = _mm256_blendv_pd(_mm256_div_pd(_mm256_set1_pd(double(y) - g.cy), dist), one, centre);
    const __m256d a = _mm256_div_pd(dist, radius);
    const __m256d lastX = _mm256_set1_pd(g.w - 2), lastY = _mm256_set1_pd(g.h - 2);
    const __m256i width = _mm256_set1_epi64x(g.w), low = _mm256_set1_epi64x(0xFF);
    const long long* base = reinterpret_cast<const long long*>(g.map->data());
    __m256d inside = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    __m128i colour = _mm_setzero_si128();
    for (int c = 0; c < 3; ++c) {
        const __m256d along = _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(g.k[c]), a), radius);
        const __m256d px = _mm256_add_pd(cx, _mm256_mul_pd(along, ux));
        const __m256d py = _mm256_add_pd(cy, _mm256_mul_pd(along, uy));
        __m256d fx0 = _mm256_floor_pd(px), fy0 = _mm256_floor_pd(py);
        // Both neighbours across and down inside the map (false for NaN).
        const __m256d in = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(fx0, zero, _CMP_GE_OQ), _mm256_cmp_pd(fx0, lastX, _CMP_LE_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(fy0, zero, _CMP_GE_OQ), _mm256_cmp_pd(fy0, lastY, _CMP_LE_OQ)));
        inside = _mm256_and_pd(inside, in);
        const __m256d fx = _mm256_sub_pd(px, fx0), fy = _mm256_sub_pd(py, fy0);
        // Lanes outside read pixel 0 and are done again by the plain loop.
        fx0 = _mm256_and_pd(fx0, in);
        fy0 = _mm256_and_pd(fy0, in);
        const __m256i at = _mm256_add_epi64(_mm256_mul_epi32(_mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(fy0)), width),
                                            _mm256_cvtepi32_epi64(_mm256_cvttpd_epi32(fx0)));
        // Each gather reads a pixel and its right neighbour.
        const __m256i above = _mm256_i64gather_epi64(base, at, 4);
        const __m256i below = _mm256_i64gather_epi64(base, _mm256_add_epi64(at, width), 4);
        const int shift = kShifts[c];
        const __m256d p00 = smallAsDouble(_mm256_and_si256(_mm256_srli_epi64(above, shift), low));
        const __m256d p01 = smallAsDouble(_mm256_and_si256(_mm256_srli_epi64(above, 32 + shift), low));
        const __m256d p10 = smallAsDouble(_mm256_and_si256(_mm256_srli_epi64(below, shift), low));
        const __m256d p11 = smallAsDouble(_mm256_and_si256(_mm256_srli_epi64(below, 32 + shift), low));
        const __m256d top = _mm256_add_pd(p00, _mm256_mul_pd(_mm256_sub_pd(p01, p00), fx));
        const __m256d bottom = _mm256_add_pd(p10, _mm256_mul_pd(_mm256_sub_pd(p11, p10), fx));
        const __m128i value = _mm256_cvttpd_epi32(_mm256_add_pd(top, _mm256_mul_pd(_mm256_sub_pd(bottom, top), fy)));
        colour = _mm_or_si128(colour, _mm_slli_epi32(_mm_and_si128(value, _mm_set1_epi32(0xFF)), shift));
    }
    __m128i* to = reinterpret_cast<__m128i*>(d + x);
    _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(to), _mm_set1_epi32(int(0xFF000000u))), colour));
    return ~_mm256_movemask_pd(inside) & 0xF;
}

#endif

} // namespace

FxChromAbber::FxChromAbber()
{
    panel_ = new TFxChromAbberDlg(nullptr, this);
    initDefaults();
}

GString FxChromAbber::displayName() const
{
    return LoadRStrG(49350);
}

int FxChromAbber::sampleChannel(double x, double y, const PixMapARGB32& map, int shift)
{
    const int w = map.width(), h = map.height();
    // Beyond one pixel outside every neighbour is white (NaN lands here too).
    if (!(x > -2.0 && x < w + 1.0 && y > -2.0 && y < h + 1.0))
        return 255;
    const double fx0 = std::floor(x), fy0 = std::floor(y);
    const int xi = int(fx0), yi = int(fy0);
    const double fx = x - fx0, fy = y - fy0;
    auto at = [&](int px, int py) -> double {
        if (px < 0 || py < 0 || px >= w || py >= h)
            return 255.0;
        return double((map.row(py)[px] >> shift) & 0xFF);
    };
    const double p00 = at(xi, yi), p01 = at(xi + 1, yi), p10 = at(xi, yi + 1), p11 = at(xi + 1, yi + 1);
    const double top = p00 + (p01 - p00) * fx;
    const double bottom = p10 + (p11 - p10) * fx;
    return int(std::trunc(top + (bottom - top) * fy)) & 0xFF;
}

bool FxChromAbber::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                         const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const double c = int32_t(value) * 0.0001;
    // The centre and radius of the whole map, so that a part gives the pixels of a full run.
    const double w = destination.width(), h = destination.height();
    const Aberration g{w * 0.5,
                       h * 0.5,
                       0.5 * std::min(w, h),
                       {c >= 0 ? 1.0 : 1.0 + 2.0 * c, c >= 0 ? 1.0 - c : 1.0 + c, c >= 0 ? 1.0 - 2.0 * c : 1.0},
                       &source,
                       source.width(),
                       source.height()};
#if PM_X86_64
    const bool vectors = gcpuHasAvx2();
#else
    const bool vectors = false;
#endif
    forEffectRows(this, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        const double rowSquare = (g.cy - y) * (g.cy - y);
        auto pixel = [&](int x) {
            if (m && m[x] == 0) {
                d[x] = (d[x] & 0xFF000000u) | (s[x] & 0x00FFFFFFu);
                return;
            }
            const double dist = std::sqrt((g.cx - x) * (g.cx - x) + rowSquare);
            const double ux = dist == 0 ? 1.0 : (x - g.cx) / dist;
            const double uy = dist == 0 ? 1.0 : (y - g.cy) / dist;
            const double a = dist / g.radius;
            uint32_t colour = 0;
            for (int ch = 0; ch < 3; ++ch) {
                const double along = g.k[ch] * a * g.radius;
                colour |= sampleInside(g.cx + along * ux, g.cy + along * uy, source, g.w, g.h, kShifts[ch])
                          << kShifts[ch];
            }
            d[x] = (d[x] & 0xFF000000u) | colour;
        };
        int x = r.left;
#if PM_X86_64
        if (vectors && g.w >= 2 && g.h >= 2) {
            for (; x + 4 <= r.right; x += 4) {
                // Four pixels the mask keeps only cost their copies.
                const int kept = m ? int(m[x] == 0) | int(m[x + 1] == 0) << 1 | int(m[x + 2] == 0) << 2 |
                                         int(m[x + 3] == 0) << 3
                                   : 0;
                int again = kept == 0xF ? kept : kept | aberrationFourAvx2(g, x, y, rowSquare, d);
                for (int lane = 0; again; ++lane, again >>= 1)
                    if (again & 1)
                        pixel(x + lane);
            }
        }
#endif
        for (; x < r.right; ++x)
            pixel(x);
    });
    return true;
}

uint8_t* FxChromAbber::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxChromAbber::takeParamBlock()
{
    value.setFromOutside(theBlock.value(0));
}

void FxChromAbber::setPreset(int n)
{
    if (n == 0)
        value = -100;
}
