// The blend of a dab's row span. Every value stays within 16 bits: strengths are products of two
// bytes divided by 255 in turn, and a channel's blend w * target + (255 - w) * dst + 255 is at most
// 65280, so eight pixels' strengths or two pixels' channels go to one 128-bit vector.
#include "canvas/brush/DabSpans.h"
#include "libs/GCL/GPathChoice.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define PM_X86 1
#endif

namespace PM {

namespace {

// One colour channel blended toward the target; a dab that would leave it as it was moves it one
// step, so that repeated light dabs still arrive.
inline uint32_t mixChannel(uint32_t dst, uint32_t target, uint32_t w)
{
    uint32_t n = (w * target + (255 - w) * dst + 255) >> 8;
    const uint32_t same = uint32_t(w != 0) & uint32_t(n == dst);
    n += same & uint32_t(target > dst);
    n -= same & uint32_t(target < dst);
    return n;
}

void blendPlain(const DabSpanRows& r, int count, const DabSpanInk& ink)
{
    const uint32_t fade = uint32_t(ink.fade), amount = uint32_t(ink.paintAmount);
    const bool colours = r.fx && (!ink.erase || r.before);
    const uint32_t paint = uint32_t(ink.red) << 16 | uint32_t(ink.green) << 8 | uint32_t(ink.blue);
    for (int i = 0; i < count; ++i) {
        const uint32_t t = r.tip[i];
        const uint32_t s = r.sel ? r.sel[i] : 255u;
        const uint32_t a = t * fade / 255 * s / 255;
        if (r.mask) {
            const uint32_t m = r.mask[i];
            r.mask[i] = uint8_t(ink.erase ? (m > a ? m - a : 0u) : std::min(255u, m + a));
        }
        if (!colours)
            continue;
        const uint32_t wt = t * amount / 255 * fade / 255 * s / 255;
        if (r.weights)
            r.weights[i] = uint8_t(wt);
        const uint32_t d = r.fx[i];
        const uint32_t target = ink.erase ? r.before[i] : paint;
        const uint32_t nr = mixChannel(d >> 16 & 0xFF, target >> 16 & 0xFF, wt);
        const uint32_t ng = mixChannel(d >> 8 & 0xFF, target >> 8 & 0xFF, wt);
        const uint32_t nb = mixChannel(d & 0xFF, target & 0xFF, wt);
        const uint32_t na = std::min(255u, (d >> 24) + a);
        r.fx[i] = na << 24 | nr << 16 | ng << 8 | nb;
    }
}

#if PM_X86

// x / 255 for every 16-bit x: (x * 0x8081) >> 23.
inline __m128i div255(__m128i x)
{
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(short(0x8081))), 7);
}

// Two pixels' channels (16-bit lanes B G R A B G R A) blended toward the target with the weights
// of their lanes, as mixChannel does.
inline __m128i mixLanes(__m128i d, __m128i t, __m128i w)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    __m128i n = _mm_add_epi16(_mm_mullo_epi16(w, t), _mm_mullo_epi16(_mm_sub_epi16(full, w), d));
    n = _mm_srli_epi16(_mm_add_epi16(n, full), 8);
    const __m128i same = _mm_and_si128(_mm_cmpgt_epi16(w, zero), _mm_cmpeq_epi16(n, d));
    // A true comparison is -1: subtracting it steps up, adding it steps down.
    n = _mm_sub_epi16(n, _mm_and_si128(same, _mm_cmpgt_epi16(t, d)));
    return _mm_add_epi16(n, _mm_and_si128(same, _mm_cmpgt_epi16(d, t)));
}

// Four effect pixels: colours toward their targets with the weights w (16-bit, one a pixel in
// lanes 0..3), alpha up by the strengths in alpha (each pixel's top byte), saturating.
inline void blendFour(uint32_t* fx, const uint32_t* before, __m128i paint, __m128i w, __m128i alpha)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fx));
    __m128i tlo = paint, thi = paint;
    if (before) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before));
        tlo = _mm_unpacklo_epi8(b, zero);
        thi = _mm_unpackhi_epi8(b, zero);
    }
    const __m128i pairs = _mm_unpacklo_epi16(w, w); // w0 w0 w1 w1 w2 w2 w3 w3
    const __m128i nlo = mixLanes(_mm_unpacklo_epi8(d, zero), tlo, _mm_unpacklo_epi32(pairs, pairs));
    const __m128i nhi = mixLanes(_mm_unpackhi_epi8(d, zero), thi, _mm_unpackhi_epi32(pairs, pairs));
    const __m128i alphaByte = _mm_set1_epi32(int(0xFF000000u));
    const __m128i colours = _mm_andnot_si128(alphaByte, _mm_packus_epi16(nlo, nhi));
    const __m128i grown = _mm_and_si128(alphaByte, _mm_adds_epu8(d, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fx), _mm_or_si128(colours, grown));
}

void blendSse2(const DabSpanRows& r, int count, const DabSpanInk& ink)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i fade = _mm_set1_epi16(short(ink.fade));
    const __m128i amount = _mm_set1_epi16(short(ink.paintAmount));
    const __m128i paint = _mm_set_epi16(0, short(ink.red), short(ink.green), short(ink.blue), 0, short(ink.red),
                                        short(ink.green), short(ink.blue));
    const bool colours = r.fx && (!ink.erase || r.before);
    const uint32_t* before = ink.erase ? r.before : nullptr;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.tip + i)), zero);
        const __m128i s =
            r.sel ? _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.sel + i)), zero) : full;
        const __m128i a = div255(_mm_mullo_epi16(div255(_mm_mullo_epi16(t, fade)), s));
        if (r.mask) {
            const __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.mask + i));
            const __m128i a8 = _mm_packus_epi16(a, a);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(r.mask + i),
                             ink.erase ? _mm_subs_epu8(m, a8) : _mm_adds_epu8(m, a8));
        }
        if (!colours)
            continue;
        const __m128i wt = div255(_mm_mullo_epi16(div255(_mm_mullo_epi16(div255(_mm_mullo_epi16(t, amount)), fade)), s));
        if (r.weights)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(r.weights + i), _mm_packus_epi16(wt, wt));
        // Each pixel's strength in its top byte.
        const __m128i alphaLo = _mm_slli_epi32(_mm_unpacklo_epi16(zero, a), 8);
        const __m128i alphaHi = _mm_slli_epi32(_mm_unpackhi_epi16(zero, a), 8);
        blendFour(r.fx + i, before ? before + i : nullptr, paint, wt, alphaLo);
        blendFour(r.fx + i + 4, before ? before + i + 4 : nullptr, paint, _mm_unpackhi_epi64(wt, wt), alphaHi);
    }
    if (i < count) {
        DabSpanRows rest = r;
        rest.tip += i;
        if (rest.sel)
            rest.sel += i;
        if (rest.mask)
            rest.mask += i;
        if (rest.fx)
            rest.fx += i;
        if (rest.before)
            rest.before += i;
        if (rest.weights)
            rest.weights += i;
        blendPlain(rest, count - i, ink);
    }
}

#endif

DabPath defaultPath()
{
#if PM_X86
    return DabPath::Sse2;
#else
    return DabPath::Plain;
#endif
}

GPathChoice<DabPath> g_path(defaultPath, dabPathAvailable);

} // namespace

bool dabPathAvailable(DabPath path)
{
    switch (path) {
    case DabPath::Reference:
    case DabPath::Plain: return true;
#if PM_X86
    case DabPath::Sse2: return true;
#endif
    default: return false;
    }
}

DabPath dabPath()
{
    return g_path.current();
}

void setDabPath(DabPath path)
{
    g_path.choose(path);
}

void resetDabPath()
{
    g_path.reset();
}

void blendDabSpan(const DabSpanRows& rows, int count, const DabSpanInk& ink, DabPath path)
{
    if (count <= 0 || !rows.tip || (!rows.mask && !rows.fx))
        return;
#if PM_X86
    if (path == DabPath::Sse2) {
        blendSse2(rows, count, ink);
        return;
    }
#endif
    (void)path;
    blendPlain(rows, count, ink);
}

} // namespace PM
