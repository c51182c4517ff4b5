// Exact reductions by 2 and 4.
#include "canvas/view/BlockReduction.h"
#include "libs/GCL/GPathChoice.h"


#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PM_X86 1
#endif

namespace {

// The sums of 16 channel values stay below 2^12: blue and red, then green and alpha, go two to a
// 32-bit word.
template <int Shift>
void reducePlain(const uint32_t* const* rows, int first, uint32_t* out, int count)
{
    constexpr int n = 1 << Shift;
    for (int k = 0; k < count; ++k) {
        uint32_t br = 0, ga = 0;
        for (int j = 0; j < n; ++j) {
            const uint32_t* p = rows[j] + first + (k << Shift);
            for (int i = 0; i < n; ++i) {
                br += p[i] & 0xFF00FFu;
                ga += p[i] >> 8 & 0xFF00FFu;
            }
        }
        out[k] = (br >> 2 * Shift & 0xFF00FFu) | (ga >> 2 * Shift & 0xFF00FFu) << 8;
    }
}

#if PM_X86

// Channels widen to 16-bit lanes; pairs of neighbouring pixels are added by moving 64-bit halves.
void reduce2Sse2(const uint32_t* const* rows, int first, uint32_t* out, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const uint32_t* r0 = rows[0] + first;
    const uint32_t* r1 = rows[1] + first;
    // Two output pixels from four source pixels of each row.
    auto pair = [&](const uint32_t* a, const uint32_t* b) {
        const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
        const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(pa, zero), _mm_unpacklo_epi8(pb, zero));
        const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(pa, zero), _mm_unpackhi_epi8(pb, zero));
        return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi)), 2);
    };
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128i s01 = pair(r0 + 2 * k, r1 + 2 * k);
        const __m128i s23 = pair(r0 + 2 * k + 4, r1 + 2 * k + 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(s01, s23));
    }
    if (k < count)
        reducePlain<1>(rows, first + 2 * k, out + k, count - k);
}

void reduce4Sse2(const uint32_t* const* rows, int first, uint32_t* out, int count)
{
    const __m128i zero = _mm_setzero_si128();
    // The 16-bit sums of one output pixel's four rows, as two halves of four lanes.
    auto block = [&](int k) {
        __m128i sum = zero;
        for (int j = 0; j < 4; ++j) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[j] + first + 4 * k));
            sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_unpacklo_epi8(p, zero), _mm_unpackhi_epi8(p, zero)));
        }
        return sum;
    };
    auto two = [&](int k) {
        const __m128i a = block(k), b = block(k + 1);
        return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 4);
    };
    int k = 0;
    for (; k + 4 <= count; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(two(k), two(k + 2)));
    if (k < count)
        reducePlain<2>(rows, first + 4 * k, out + k, count - k);
}

// The same in 256-bit vectors, whose unpacks and packs work within each 128-bit half: the results
// come out of order and one permute puts them back. (Helpers, not lambdas: a lambda does not take
// on its function's target.)
#define PM_AVX2 __attribute__((target("avx2")))

// Output pixels 0, 1 in the low half and 2, 3 in the high half, from eight source pixels of each row.
PM_AVX2 inline __m256i reduce2Four(const uint32_t* a, const uint32_t* b)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
    const __m256i lo = _mm256_add_epi16(_mm256_unpacklo_epi8(pa, zero), _mm256_unpacklo_epi8(pb, zero));
    const __m256i hi = _mm256_add_epi16(_mm256_unpackhi_epi8(pa, zero), _mm256_unpackhi_epi8(pb, zero));
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(lo, hi), _mm256_unpackhi_epi64(lo, hi)), 2);
}

PM_AVX2 void reduce2Avx2(const uint32_t* const* rows, int first, uint32_t* out, int count)
{
    const uint32_t* r0 = rows[0] + first;
    const uint32_t* r1 = rows[1] + first;
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        // Packed: 0 1 4 5 | 2 3 6 7 in 64-bit pairs.
        const __m256i packed =
            _mm256_packus_epi16(reduce2Four(r0 + 2 * k, r1 + 2 * k), reduce2Four(r0 + 2 * k + 8, r1 + 2 * k + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    if (k < count)
        reduce2Sse2(rows, first + 2 * k, out + k, count - k);
}

// Output pixel k in the low half, k + 1 in the high half, each as two halves of four lanes.
PM_AVX2 inline __m256i reduce4Two(const uint32_t* const* rows, int at)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i sum = zero;
    for (int j = 0; j < 4; ++j) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[j] + at));
        sum = _mm256_add_epi16(sum, _mm256_add_epi16(_mm256_unpacklo_epi8(p, zero), _mm256_unpackhi_epi8(p, zero)));
    }
    return sum;
}

// Pixels k, k + 2 in the low half and k + 1, k + 3 in the high half, from the sums of k, k + 1 and
// of k + 2, k + 3.
PM_AVX2 inline __m256i reduce4Mean(__m256i a, __m256i b)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b)), 4);
}

PM_AVX2 void reduce4Avx2(const uint32_t* const* rows, int first, uint32_t* out, int count)
{
    // Packed 32-bit results come as k, k+2, k+4, k+6 | k+1, k+3, k+5, k+7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const int at = first + 4 * k;
        const __m256i ab = reduce4Mean(reduce4Two(rows, at), reduce4Two(rows, at + 8));
        const __m256i cd = reduce4Mean(reduce4Two(rows, at + 16), reduce4Two(rows, at + 24));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + k),
                            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), order));
    }
    if (k < count)
        reduce4Sse2(rows, first + 4 * k, out + k, count - k);
}

#endif

// SSE2 where the processor has it. The AVX2 sums are no faster over a whole window, and on the
// machines measured a thread that had run them went on to run the later scalar and SSE2 work of
// small repaints (the strips a scroll uncovers) up to twice as slowly.
ReductionPath defaultPath()
{
#if PM_X86
    return ReductionPath::Sse2;
#else
    return ReductionPath::Plain;
#endif
}

GPathChoice<ReductionPath> g_path(defaultPath, reductionPathAvailable);

} // namespace

bool reductionPathAvailable(ReductionPath path)
{
    switch (path) {
    case ReductionPath::Plain: return true;
#if PM_X86
    case ReductionPath::Sse2: return true;
#endif
    case ReductionPath::Avx2: return gcpuHasAvx2();
    default: return false;
    }
}

ReductionPath reductionPath()
{
    return g_path.current();
}

void setReductionPath(ReductionPath path)
{
    g_path.choose(path);
}

void resetReductionPath()
{
    g_path.reset();
}

ReduceRow reduceRowFor(int shift, ReductionPath path)
{
    const bool two = shift == 1;
    if (shift != 1 && shift != 2)
        return nullptr;
#if PM_X86
    if (path == ReductionPath::Avx2 && gcpuHasAvx2())
        return two ? &reduce2Avx2 : &reduce4Avx2;
    if (path != ReductionPath::Plain)
        return two ? &reduce2Sse2 : &reduce4Sse2;
#endif
    return two ? &reducePlain<1> : &reducePlain<2>;
}
