// The bilinear sampler of the lens and perspective corrections: a real position in a 32-bit map,
// every corner outside the map reading as the background word. Inline, since the corrections call
// it for every pixel.
#pragma once
#include <cstddef>
#include <cstdint>

namespace sample_bilinear_detail {

// The corner column or row below the position and the fraction toward the next one. Positions
// far outside any map are held before the conversion, so it cannot overflow.
inline void lowerCorner(double s, int& i0, double& f)
{
    if (!(s > -1.0e9))
        s = -1.0e9;
    else if (s > 1.0e9)
        s = 1.0e9;
    i0 = int(s);
    if (s < 0) {
        f = s - i0 + 1;
        i0 -= 1;
    } else {
        f = s - i0;
    }
}

} // namespace sample_bilinear_detail

// Pixel (i, j) sits at position (i, j). All four bytes are blended in double precision and
// truncated toward zero.
inline uint32_t sampleBilinear(double sx, double sy, int W, int H, const uint32_t* pixels, uint32_t background)
{
    int x0 = 0, y0 = 0;
    double fx = 0, fy = 0;
    sample_bilinear_detail::lowerCorner(sx, x0, fx);
    sample_bilinear_detail::lowerCorner(sy, y0, fy);
    uint32_t c00, c10, c01, c11;
    if (x0 >= 0 && x0 + 1 < W && y0 >= 0 && y0 + 1 < H) {
        // All four inside: the common case, read without a test per corner.
        const uint32_t* top = pixels + size_t(y0) * size_t(W) + size_t(x0);
        c00 = top[0];
        c10 = top[1];
        c01 = top[W];
        c11 = top[W + 1];
    } else {
        auto at = [&](int x, int y) {
            return x >= 0 && x < W && y >= 0 && y < H ? pixels[size_t(y) * size_t(W) + size_t(x)] : background;
        };
        c00 = at(x0, y0);
        c10 = at(x0 + 1, y0);
        c01 = at(x0, y0 + 1);
        c11 = at(x0 + 1, y0 + 1);
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (c00 >> shift) & 0xFF, b = (c10 >> shift) & 0xFF;
        const double c = (c01 >> shift) & 0xFF, d = (c11 >> shift) & 0xFF;
        const double top = a + (b - a) * fx;
        const double bottom = c + (d - c) * fx;
        out |= uint32_t(int(top + (bottom - top) * fy)) << shift;
    }
    return out;
}

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// sampleBilinear for four positions at once, for callers built for AVX2: the corners lane by lane
// through lowerCorner's operations, and each pixel's four bytes blended in one vector by the
// scalar's operations in its order, so the words are sampleBilinear's.
namespace sample_bilinear_detail {

__attribute__((target("avx2"))) inline void lowerCorners4(__m256d s, int* i0, double* f)
{
    const __m256d low = _mm256_set1_pd(-1.0e9), high = _mm256_set1_pd(1.0e9);
    s = _mm256_blendv_pd(low, s, _mm256_cmp_pd(s, low, _CMP_GT_OQ));
    s = _mm256_blendv_pd(s, high, _mm256_cmp_pd(s, high, _CMP_GT_OQ));
    const __m128i whole = _mm256_cvttpd_epi32(s);
    const __m256d part = _mm256_sub_pd(s, _mm256_cvtepi32_pd(whole));
    const __m256d negative = _mm256_cmp_pd(s, _mm256_setzero_pd(), _CMP_LT_OQ);
    _mm256_storeu_pd(f, _mm256_blendv_pd(part, _mm256_add_pd(part, _mm256_set1_pd(1.0)), negative));
    // The 64-bit lane masks narrowed to 32 bits: -1 where negative.
    const __m256i narrowed =
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(negative), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(i0), _mm_add_epi32(whole, _mm256_castsi256_si128(narrowed)));
}

// The blend of the top corners' words (low 8 bytes of top) and the bottom ones'.
__attribute__((target("avx2"))) inline uint32_t blendCorners(__m128i top, __m128i bottom, double fx, double fy)
{
    const __m256i t = _mm256_cvtepu8_epi32(top), b = _mm256_cvtepu8_epi32(bottom);
    const __m256d a = _mm256_cvtepi32_pd(_mm256_castsi256_si128(t));
    const __m256d ab = _mm256_cvtepi32_pd(_mm256_extracti128_si256(t, 1));
    const __m256d c = _mm256_cvtepi32_pd(_mm256_castsi256_si128(b));
    const __m256d cd = _mm256_cvtepi32_pd(_mm256_extracti128_si256(b, 1));
    const __m256d wx = _mm256_set1_pd(fx), wy = _mm256_set1_pd(fy);
    const __m256d upper = _mm256_add_pd(a, _mm256_mul_pd(_mm256_sub_pd(ab, a), wx));
    const __m256d lower = _mm256_add_pd(c, _mm256_mul_pd(_mm256_sub_pd(cd, c), wx));
    const __m256d value = _mm256_add_pd(upper, _mm256_mul_pd(_mm256_sub_pd(lower, upper), wy));
    // Each blend lies between its corners' bytes, so the packs saturate nothing.
    __m128i bytes = _mm256_cvttpd_epi32(value);
    bytes = _mm_packus_epi32(bytes, bytes);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(bytes, bytes)));
}

} // namespace sample_bilinear_detail

__attribute__((target("avx2"))) inline void sampleBilinear4(__m256d sx, __m256d sy, int W, int H,
                                                           const uint32_t* pixels, uint32_t background, uint32_t* out)
{
    using namespace sample_bilinear_detail;
    alignas(16) int x0[4], y0[4];
    alignas(32) double fx[4], fy[4];
    lowerCorners4(sx, x0, fx);
    lowerCorners4(sy, y0, fy);
    for (int i = 0; i < 4; ++i) {
        __m128i top, bottom;
        if (x0[i] >= 0 && x0[i] + 1 < W && y0[i] >= 0 && y0[i] + 1 < H) {
            const uint32_t* corner = pixels + size_t(y0[i]) * size_t(W) + size_t(x0[i]);
            top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(corner));
            bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(corner + W));
        } else {
            auto at = [&](int x, int y) {
                return int(x >= 0 && x < W && y >= 0 && y < H ? pixels[size_t(y) * size_t(W) + size_t(x)] : background);
            };
            top = _mm_setr_epi32(at(x0[i], y0[i]), at(x0[i] + 1, y0[i]), 0, 0);
            bottom = _mm_setr_epi32(at(x0[i], y0[i] + 1), at(x0[i] + 1, y0[i] + 1), 0, 0);
        }
        out[i] = blendCorners(top, bottom, fx[i], fy[i]);
    }
}
#endif
