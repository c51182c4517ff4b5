// The blend of a dab's row span. Every value stays within 16 bits: strengths are products of two
// bytes divided by 255 in turn, and a channel's blend w * target + (255 - w) * dst + 255 is at most
// 65280, so eight pixels' strengths, one channel of eight pixels or two pixels' channels go to one
// 128-bit vector.
#include "canvas/brush/DabSpans.h"
#include "libs/GCL/GPathChoice.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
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

// One channel of eight pixels (16-bit lanes, a pixel each) blended toward the target with the
// pixels' weights, as mixChannel does, in the form mixLanesAvx2 below explains. The step of
// progress is target - dst clamped to -up..up, where up is 1 for a weight that is not 0 and 0 for
// one that is (down is -up).
inline __m128i mixPlane(__m128i d, __m128i t, __m128i w, __m128i up, __m128i down)
{
    const __m128i diff = _mm_sub_epi16(t, d);
    __m128i n = _mm_add_epi16(_mm_mullo_epi16(w, diff), _mm_sub_epi16(_mm_slli_epi16(d, 8), d));
    n = _mm_srli_epi16(_mm_add_epi16(n, _mm_set1_epi16(255)), 8);
    const __m128i step = _mm_max_epi16(_mm_min_epi16(diff, up), down);
    return _mm_add_epi16(n, _mm_and_si128(step, _mm_cmpeq_epi16(n, d)));
}

// Eight pixels' channels as four planes of 16-bit lanes (a pixel each, in order): blue, green, red
// and alpha. Their bytes are sorted by three rounds of interleaving, as a 4 x 4 transpose.
struct Planes {
    __m128i b, g, r, a;
};

inline Planes toPlanes(__m128i p0, __m128i p1)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = _mm_unpacklo_epi8(p0, p1), y = _mm_unpackhi_epi8(p0, p1);
    const __m128i x2 = _mm_unpacklo_epi8(x, y), y2 = _mm_unpackhi_epi8(x, y);
    const __m128i bg = _mm_unpacklo_epi8(x2, y2), ra = _mm_unpackhi_epi8(x2, y2);
    return {_mm_unpacklo_epi8(bg, zero), _mm_unpackhi_epi8(bg, zero), _mm_unpacklo_epi8(ra, zero),
            _mm_unpackhi_epi8(ra, zero)};
}

// The planes' values back to eight pixels, each saturated to 0..255: p0 takes the first four, p1
// the rest.
inline void fromPlanes(const Planes& c, __m128i& p0, __m128i& p1)
{
    const __m128i bg = _mm_packus_epi16(c.b, c.g), ra = _mm_packus_epi16(c.r, c.a);
    const __m128i br = _mm_unpacklo_epi8(bg, ra), ga = _mm_unpackhi_epi8(bg, ra);
    p0 = _mm_unpacklo_epi8(br, ga);
    p1 = _mm_unpackhi_epi8(br, ga);
}

// Eight effect pixels: colours toward their targets with the weights w, alpha up by the strengths
// a (saturating), both 16-bit with a pixel a lane.
inline void blendEightColours(uint32_t* fx, const uint32_t* before, const Planes& paint, __m128i w, __m128i a)
{
    __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fx));
    __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fx + 4));
    Planes c = toPlanes(p0, p1);
    const Planes t = before ? toPlanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(before)),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + 4)))
                            : paint;
    const __m128i up = _mm_min_epi16(w, _mm_set1_epi16(1));
    const __m128i down = _mm_sub_epi16(_mm_setzero_si128(), up);
    c.b = mixPlane(c.b, t.b, w, up, down);
    c.g = mixPlane(c.g, t.g, w, up, down);
    c.r = mixPlane(c.r, t.r, w, up, down);
    // At most 510: packing the planes saturates it to 255.
    c.a = _mm_add_epi16(c.a, a);
    fromPlanes(c, p0, p1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fx), p0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(fx + 4), p1);
}

// The last pixels of a span, fewer than a vector step, copied into buffers padded with clear tip
// bytes so that a whole step can run over them; copyBack writes the real pixels' results back. A
// tip byte of 0 leaves its pixel as it was, and the padding never reaches the rows.
class PaddedTail {
public:
    static constexpr int capacity = 16;

    PaddedTail(const DabSpanRows& r, int first, int count) : r_(r), first_(first), count_(count)
    {
        padded_.tip = tip_;
        std::copy_n(r.tip + first, count, tip_);
        if (r.sel) {
            std::copy_n(r.sel + first, count, sel_);
            padded_.sel = sel_;
        }
        if (r.mask) {
            std::copy_n(r.mask + first, count, mask_);
            padded_.mask = mask_;
        }
        if (r.fx) {
            std::copy_n(r.fx + first, count, fx_);
            padded_.fx = fx_;
        }
        if (r.before) {
            std::copy_n(r.before + first, count, before_);
            padded_.before = before_;
        }
        if (r.weights)
            padded_.weights = weights_;
    }
    const DabSpanRows& rows() const { return padded_; }
    void copyBack() const
    {
        if (r_.mask)
            std::copy_n(mask_, count_, r_.mask + first_);
        if (r_.fx)
            std::copy_n(fx_, count_, r_.fx + first_);
        if (r_.weights)
            std::copy_n(weights_, count_, r_.weights + first_);
    }

private:
    const DabSpanRows& r_;
    int first_, count_;
    DabSpanRows padded_;
    uint8_t tip_[capacity] = {}, sel_[capacity] = {}, mask_[capacity] = {}, weights_[capacity] = {};
    uint32_t fx_[capacity] = {}, before_[capacity] = {};
};

struct Sse2Ink {
    explicit Sse2Ink(const DabSpanInk& ink, bool colours)
        : fade(_mm_set1_epi16(short(ink.fade))), amount(_mm_set1_epi16(short(ink.paintAmount))),
          paint{_mm_set1_epi16(short(ink.blue)), _mm_set1_epi16(short(ink.green)), _mm_set1_epi16(short(ink.red)),
                _mm_setzero_si128()},
          erase(ink.erase), colours(colours), fullFade(ink.fade == 255), fullAmount(ink.paintAmount == 255)
    {
    }
    __m128i fade, amount;
    Planes paint;
    bool erase, colours;
    // x * 255 / 255 is x: a full fade or paint amount, like a full selection, changes nothing.
    bool fullFade, fullAmount;
};

// v * by / 255 for 16-bit byte values.
inline __m128i scale(__m128i v, __m128i by)
{
    return div255(_mm_mullo_epi16(v, by));
}

// Eight pixels from i on.
inline void blendEightSse2(const DabSpanRows& r, int i, const Sse2Ink& k)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.tip + i)), zero);
    __m128i s = zero;
    if (r.sel)
        s = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.sel + i)), zero);
    __m128i a = k.fullFade ? t : scale(t, k.fade);
    if (r.sel)
        a = scale(a, s);
    if (r.mask) {
        const __m128i m = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.mask + i));
        const __m128i a8 = _mm_packus_epi16(a, a);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(r.mask + i), k.erase ? _mm_subs_epu8(m, a8) : _mm_adds_epu8(m, a8));
    }
    if (!k.colours)
        return;
    __m128i wt = k.fullAmount ? t : scale(t, k.amount);
    if (!k.fullFade)
        wt = scale(wt, k.fade);
    if (r.sel)
        wt = scale(wt, s);
    if (r.weights)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(r.weights + i), _mm_packus_epi16(wt, wt));
    blendEightColours(r.fx + i, k.erase && r.before ? r.before + i : nullptr, k.paint, wt, a);
}

void blendSse2(const DabSpanRows& r, int count, const DabSpanInk& ink)
{
    const Sse2Ink k(ink, r.fx && (!ink.erase || r.before));
    // A copy that no store into the rows can change, so the row pointers stay in registers.
    const DabSpanRows rows = r;
    int i = 0;
    for (; i + 8 <= count; i += 8)
        blendEightSse2(rows, i, k);
    if (i < count) {
        const PaddedTail tail(r, i, count - i);
        blendEightSse2(tail.rows(), 0, k);
        tail.copyBack();
    }
}

// The AVX2 forms of the above: sixteen pixels a step, each 256-bit vector holding two 128-bit
// halves that work as the SSE2 vectors do.
__attribute__((target("avx2"))) inline __m256i div255Avx2(__m256i x)
{
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(short(0x8081))), 7);
}

// mixChannel in another form with the same results: w * target + (255 - w) * dst + 255 is
// w * (target - dst) + 255 * dst + 255, exact in 16 bits modulo 65536 since the sum lies within
// 0..65280; the step of progress is the sign of target - dst, kept where w is not 0.
__attribute__((target("avx2"))) inline __m256i mixLanesAvx2(__m256i d, __m256i t, __m256i w)
{
    const __m256i diff = _mm256_sub_epi16(t, d);
    __m256i n = _mm256_add_epi16(_mm256_mullo_epi16(w, diff), _mm256_sub_epi16(_mm256_slli_epi16(d, 8), d));
    n = _mm256_srli_epi16(_mm256_add_epi16(n, _mm256_set1_epi16(255)), 8);
    const __m256i step = _mm256_sign_epi16(_mm256_sign_epi16(_mm256_set1_epi16(1), diff), w);
    return _mm256_add_epi16(n, _mm256_and_si256(step, _mm256_cmpeq_epi16(n, d)));
}

// Eight effect pixels from 16-bit weights w and strengths a (one a pixel, in order).
__attribute__((target("avx2"))) inline void blendEightAvx2(uint32_t* fx, const uint32_t* before, __m256i paint,
                                                           __m128i w, __m128i a)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fx));
    __m256i tlo = paint, thi = paint;
    if (before) {
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before));
        tlo = _mm256_unpacklo_epi8(b, zero);
        thi = _mm256_unpackhi_epi8(b, zero);
    }
    // Each pixel's weight twice in its 32-bit lane; unpacked as the pixels are, within each half
    // (the low unpack holds pixels 0, 1 | 4, 5, the high one 2, 3 | 6, 7), it covers their
    // channels.
    __m256i w32 = _mm256_cvtepu16_epi32(w);
    w32 = _mm256_or_si256(w32, _mm256_slli_epi32(w32, 16));
    const __m256i nlo = mixLanesAvx2(_mm256_unpacklo_epi8(d, zero), tlo, _mm256_unpacklo_epi32(w32, w32));
    const __m256i nhi = mixLanesAvx2(_mm256_unpackhi_epi8(d, zero), thi, _mm256_unpackhi_epi32(w32, w32));
    const __m256i alphaByte = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i colours = _mm256_andnot_si256(alphaByte, _mm256_packus_epi16(nlo, nhi));
    const __m256i grown = _mm256_and_si256(alphaByte, _mm256_adds_epu8(d, _mm256_slli_epi32(_mm256_cvtepu16_epi32(a), 24)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(fx), _mm256_or_si256(colours, grown));
}

// v * by / 255 for 16-bit byte values.
__attribute__((target("avx2"))) inline __m256i scaleAvx2(__m256i v, __m256i by)
{
    return div255Avx2(_mm256_mullo_epi16(v, by));
}

// Sixteen 16-bit values to sixteen bytes in order.
__attribute__((target("avx2"))) inline __m128i bytesAvx2(__m256i v)
{
    return _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

struct Avx2Ink {
    __m256i fade, amount, paint;
    bool erase, colours;
    // x * 255 / 255 is x: a full fade or paint amount, like a full selection, changes nothing.
    bool fullFade, fullAmount;
};

// Sixteen pixels from i on.
__attribute__((target("avx2"))) inline void blendSixteenAvx2(const DabSpanRows& r, int i, const Avx2Ink& k)
{
    const __m256i t = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r.tip + i)));
    __m256i s = _mm256_setzero_si256();
    if (r.sel)
        s = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r.sel + i)));
    __m256i a = k.fullFade ? t : scaleAvx2(t, k.fade);
    if (r.sel)
        a = scaleAvx2(a, s);
    if (r.mask) {
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.mask + i));
        const __m128i a8 = bytesAvx2(a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r.mask + i), k.erase ? _mm_subs_epu8(m, a8) : _mm_adds_epu8(m, a8));
    }
    if (!k.colours)
        return;
    __m256i wt = k.fullAmount ? t : scaleAvx2(t, k.amount);
    if (!k.fullFade)
        wt = scaleAvx2(wt, k.fade);
    if (r.sel)
        wt = scaleAvx2(wt, s);
    if (r.weights)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r.weights + i), bytesAvx2(wt));
    const uint32_t* before = k.erase && r.before ? r.before + i : nullptr;
    blendEightAvx2(r.fx + i, before, k.paint, _mm256_castsi256_si128(wt), _mm256_castsi256_si128(a));
    blendEightAvx2(r.fx + i + 8, before ? before + 8 : nullptr, k.paint, _mm256_extracti128_si256(wt, 1),
                   _mm256_extracti128_si256(a, 1));
}

__attribute__((target("avx2"))) void blendAvx2(const DabSpanRows& r, int count, const DabSpanInk& ink)
{
    const short red = short(ink.red), green = short(ink.green), blue = short(ink.blue);
    const Avx2Ink k{_mm256_set1_epi16(short(ink.fade)), _mm256_set1_epi16(short(ink.paintAmount)),
                    _mm256_set_epi16(0, red, green, blue, 0, red, green, blue, 0, red, green, blue, 0, red, green, blue),
                    ink.erase, r.fx && (!ink.erase || r.before), ink.fade == 255, ink.paintAmount == 255};
    int i = 0;
    for (; i + 16 <= count; i += 16)
        blendSixteenAvx2(r, i, k);
    if (i < count) {
        const PaddedTail tail(r, i, count - i);
        blendSixteenAvx2(tail.rows(), 0, k);
        tail.copyBack();
    }
}

#endif

DabPath defaultPath()
{
#if PM_X86
    return gcpuHasAvx2() ? DabPath::Avx2 : DabPath::Sse2;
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
    case DabPath::Avx2: return gcpuHasAvx2();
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

int dabSpanStep(DabPath path)
{
#if PM_X86
    if (path == DabPath::Avx2 && gcpuHasAvx2())
        return 16;
    if (path == DabPath::Sse2 || path == DabPath::Avx2)
        return 8;
#endif
    (void)path;
    return 1;
}

void blendDabSpan(const DabSpanRows& rows, int count, const DabSpanInk& ink, DabPath path)
{
    if (count <= 0 || !rows.tip || (!rows.mask && !rows.fx))
        return;
#if PM_X86
    if (path == DabPath::Avx2 && gcpuHasAvx2()) {
        blendAvx2(rows, count, ink);
        return;
    }
    if (path == DabPath::Sse2 || path == DabPath::Avx2) {
        blendSse2(rows, count, ink);
        return;
    }
#endif
    (void)path;
    blendPlain(rows, count, ink);
}

} // namespace PM
