// The nineteen blend modes and the pixel and row routines that composite with them.
#include "model/pixels/BlendModes.h"

#include "libs/GCL/GParallel.h"
#include "model/pixels/ColorConversion.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Channels are plain ints, so sums and differences in the modes can leave 0..255 before they are
// clamped.
struct Rgb {
    int r, g, b;
};

// Red is read from bits 16-23, green from bits 8-15 and blue from bits 0-7; the alpha byte is
// dropped here and handled separately by the callers.
inline Rgb unpack(uint32_t p)
{
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

// The largest channel serves as the brightness in the IfBrighter, IfDarker and Brightness modes.
inline int maxOf(const Rgb& c)
{
    int m = c.r > c.g ? c.r : c.g;
    return m > c.b ? m : c.b;
}

inline int clampHigh(int v)
{
    return v > 255 ? 255 : v;
}
inline int clampLow(int v)
{
    return v < 0 ? 0 : v;
}
inline int absolute(int v)
{
    return v < 0 ? -v : v;
}

struct Hsv {
    float h, s, v;
};

inline Hsv toHsv(const Rgb& c)
{
    Hsv out;
    // rgbToHsv is fed channels scaled to 0..1.
    rgbToHsv(float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, out.h, out.s, out.v);
    return out;
}

inline Rgb fromHsv(float h, float s, float v)
{
    float r, g, b;
    hsvToRgb(h, s, v, r, g, b);
    // The conversion back truncates instead of rounding, so a channel of 0.999 becomes 254.
    return {int(r * 255.0f), int(g * 255.0f), int(b * 255.0f)};
}

// The mode's colour for base a and overlay b. TieKeepsOverlay decides equal max() in modes 6 and 7.
template <int Mode, bool TieKeepsOverlay>
inline Rgb modeResult(const Rgb& a, const Rgb& b)
{
    // Each branch is resolved at compile time, so an instantiation holds only its own mode's
    // arithmetic.
    if constexpr (Mode == BlendAddition)
        return {clampHigh(a.r + b.r), clampHigh(a.g + b.g), clampHigh(a.b + b.b)};
    else if constexpr (Mode == BlendSubtraction)
        return {clampLow(a.r - b.r), clampLow(a.g - b.g), clampLow(a.b - b.b)};
    else if constexpr (Mode == BlendMultiplication)
        return {a.r * b.r / 255, a.g * b.g / 255, a.b * b.b / 255};
    else if constexpr (Mode == BlendDivision)
        return {b.r ? a.r / b.r : a.r, b.g ? a.g / b.g : a.g, b.b ? a.b / b.b : a.b};
    else if constexpr (Mode == BlendDifference)
        return {absolute(a.r - b.r), absolute(a.g - b.g), absolute(a.b - b.b)};
    else if constexpr (Mode == BlendIfBrighter) {
        // For base (100, 0, 0) and overlay (0, 90, 90) the maxima are 100 and 90, so IfBrighter
        // keeps the base and IfDarker takes the overlay.
        const int ma = maxOf(a), mb = maxOf(b);
        if (ma == mb)
            return TieKeepsOverlay ? b : a;
        return mb > ma ? b : a;
    } else if constexpr (Mode == BlendIfDarker) {
        const int ma = maxOf(a), mb = maxOf(b);
        if (ma == mb)
            return TieKeepsOverlay ? b : a;
        return mb < ma ? b : a;
    } else if constexpr (Mode == BlendColor) {
        const Hsv ha = toHsv(a), hb = toHsv(b);
        return fromHsv(hb.h, hb.s, ha.v);
    } else if constexpr (Mode == BlendColorShade) {
        const Hsv ha = toHsv(a), hb = toHsv(b);
        return fromHsv(hb.h, ha.s, ha.v);
    } else if constexpr (Mode == BlendSaturation) {
        const Hsv ha = toHsv(a), hb = toHsv(b);
        return fromHsv(ha.h, hb.s, ha.v);
    } else if constexpr (Mode == BlendBrightness) {
        const Hsv ha = toHsv(a);
        return fromHsv(ha.h, ha.s, float(maxOf(b)) / 255.0f);
    } else if constexpr (Mode == BlendInvert)
        return {255 - b.r, 255 - b.g, 255 - b.b};
    else if constexpr (Mode == BlendLogicalAnd)
        return {a.r & b.r, a.g & b.g, a.b & b.b};
    else if constexpr (Mode == BlendLogicalOr)
        return {a.r | b.r, a.g | b.g, a.b | b.b};
    else if constexpr (Mode == BlendLogicalExor)
        return {a.r ^ b.r, a.g ^ b.g, a.b ^ b.b};
    else if constexpr (Mode == BlendRed)
        return {b.r, a.g, a.b};
    else if constexpr (Mode == BlendGreen)
        return {a.r, b.g, a.b};
    else if constexpr (Mode == BlendBlue)
        return {a.r, a.g, b.b};
    else
        return b;
}

// Calls f with the mode as a compile-time constant, so that loops have no per-pixel switch.
template <typename F>
inline decltype(auto) withMode(int mode, F&& f)
{
    // The Normal instantiation handles code 0 and every code outside 1..18, so an unknown mode
    // still composites instead of failing.
    switch (mode) {
    case 1: return f.template operator()<1>();
    case 2: return f.template operator()<2>();
    case 3: return f.template operator()<3>();
    case 4: return f.template operator()<4>();
    case 5: return f.template operator()<5>();
    case 6: return f.template operator()<6>();
    case 7: return f.template operator()<7>();
    case 8: return f.template operator()<8>();
    case 9: return f.template operator()<9>();
    case 10: return f.template operator()<10>();
    case 11: return f.template operator()<11>();
    case 12: return f.template operator()<12>();
    case 13: return f.template operator()<13>();
    case 14: return f.template operator()<14>();
    case 15: return f.template operator()<15>();
    case 16: return f.template operator()<16>();
    case 17: return f.template operator()<17>();
    case 18: return f.template operator()<18>();
    default: return f.template operator()<0>();
    }
}

inline int fixedTransparency(int transparency)
{
    // Converts a percentage to 256ths: 50 gives 128, 100 gives 256 and 33 gives 84. No clamping is
    // done here.
    return transparency * 256 / 100;
}

// The base's weight of a mix in 256ths. Outside 0..100 the table sums would spill into the
// neighbouring byte lanes.
inline int mixTransparency(int transparency)
{
    return fixedTransparency(std::clamp(transparency, 0, 100));
}

// The weight of the base against the mode's result: 0 gives the result, 256 the base.
inline int baseWeight(uint32_t overlay, int fixedT)
{
    // Overlay alpha 128..255 is raised by one so that a fully opaque overlay weighs exactly 256;
    // alpha 0..127 keeps its value.
    int alpha = int(overlay >> 24);
    if (alpha > 127)
        ++alpha;
    // For an opaque overlay at 50% (fixedT 128), k = (127 x 256) >> 8 = 127, so the base weight h
    // is 128. An alpha of 0 gives k = 0 and h = 255, which is almost the base.
    const int k = ((255 - fixedT) * alpha) >> 8;
    return 255 - k;
}

inline int weigh(int h, int a, int r)
{
    // Works out (h x a + (256 - h) x r) >> 8. For h 128, base 200 and result 100, that is (128 x
    // 100 + 25600) >> 8 = 150.
    return ((h * (a - r) + r * 256) >> 8) & 0xFF;
}

template <int Mode>
inline uint32_t blendColour(uint32_t base, uint32_t overlay, int fixedT)
{
    const Rgb a = unpack(base);
    // Here ties in IfBrighter and IfDarker keep the overlay; mixRowsFor passes false, so on the
    // same pixels it keeps the base.
    const Rgb r = modeResult<Mode, true>(a, unpack(overlay));
    const int h = baseWeight(overlay, fixedT);
    // The top byte of the result is zero; callers that want an alpha OR one in.
    return uint32_t(weigh(h, a.r, r.r)) << 16 | uint32_t(weigh(h, a.g, r.g)) << 8 | uint32_t(weigh(h, a.b, r.b));
}

inline uint32_t combinedAlpha(uint32_t base, uint32_t overlay)
{
    // a and b are the transparencies of the base and the overlay. For two alphas of 128 the result
    // is (65535 - 127 x 127) >> 8 = 192, and two opaque pixels give 255.
    const uint32_t a = 255 - (base >> 24), b = 255 - (overlay >> 24);
    return ((65535 - a * b) >> 8) & 0xFF;
}

template <int Mode>
void mixRowsFor(uint32_t* out, int outStride, const uint32_t* base, int baseStride, const uint32_t* overlay,
                int overlayStride, const uint8_t* mask, int maskStride, int width, int height, int fixedT)
{
    // T1[v] = v x (256 - T) and T2[v] = v x T, as 16-bit entries.
    uint16_t t1[256], t2[256];
    // Each entry is at most 255 x 256 = 65280, which still fits in uint16_t because
    // mixTransparency keeps fixedT within 0..256.
    for (int v = 0; v < 256; ++v) {
        t1[v] = uint16_t(v * (256 - fixedT));
        t2[v] = uint16_t(v * fixedT);
    }
    for (int y = 0; y < height; ++y) {
        uint32_t* o = out + ptrdiff_t(y) * outStride;
        const uint32_t* a = base + ptrdiff_t(y) * baseStride;
        const uint32_t* b = overlay + ptrdiff_t(y) * overlayStride;
        const uint8_t* m = mask ? mask + ptrdiff_t(y) * maskStride : nullptr;
        for (int x = 0; x < width; ++x) {
            const uint32_t ap = a[x];
            const int mv = m ? m[x] : 255;
            const int aa = int(ap >> 24), ar = int((ap >> 16) & 0xFF), ag = int((ap >> 8) & 0xFF), ab = int(ap & 0xFF);
            int ra, rr, rg, rb;
            // A zero mask value leaves the result equal to the base, and then the final mix
            // returns the base unchanged whatever T is.
            if (mv == 0) {
                ra = aa, rr = ar, rg = ag, rb = ab;
            } else {
                const uint32_t bp = b[x];
                const Rgb r = modeResult<Mode, false>(Rgb{ar, ag, ab}, unpack(bp));
                // The overlay's alpha is the result's alpha; the partial mask below pulls only the
                // three colour channels toward the base.
                ra = int(bp >> 24), rr = r.r, rg = r.g, rb = r.b;
                if (mv != 255) {
                    // k is the base's share in 256ths. A mask of 128 gives k = 32512 / 255 = 127,
                    // which moves each channel about halfway back to the base.
                    const int k = ((255 - mv) << 8) / 255;
                    rr = rr + (((ar - rr) * k) >> 8);
                    rg = rg + (((ag - rg) * k) >> 8);
                    rb = rb + (((ab - rb) * k) >> 8);
                }
            }
            // Every channel, alpha included, becomes (result x (256 - T) + base x T) >> 8, looked
            // up in the two tables.
            o[x] = uint32_t(((t1[ra] + t2[aa]) >> 8) << 24 | ((t1[rr] + t2[ar]) >> 8) << 16 |
                            ((t1[rg] + t2[ag]) >> 8) << 8 | ((t1[rb] + t2[ab]) >> 8));
        }
    }
}

// Modes whose result is, byte by byte, a function of the base's and the overlay's same byte, with
// the overlay's alpha as the result's alpha.
constexpr bool isBytewise(int mode)
{
    // These modes can take the byte path only because each lane depends on nothing but the same
    // lane of both inputs. The HSV, max-comparison, multiplication and division modes mix channels
    // or need more than eight bits.
    switch (mode) {
    case BlendNormal:
    case BlendAddition:
    case BlendSubtraction:
    case BlendDifference:
    case BlendInvert:
    case BlendLogicalAnd:
    case BlendLogicalOr:
    case BlendLogicalExor:
    case BlendRed:
    case BlendGreen:
    case BlendBlue:
        return true;
    default:
        return false;
    }
}

// The mode's result for byte lane (0 blue, 1 green, 2 red, 3 alpha) of base a and overlay b, as
// modeResult gives it.
template <int Mode>
inline int modeByte(int a, int b, int lane)
{
    // The alpha lane always takes the overlay byte, as in mixRowsFor.
    if (lane == 3)
        return b;
    if constexpr (Mode == BlendAddition)
        return clampHigh(a + b);
    else if constexpr (Mode == BlendSubtraction)
        return clampLow(a - b);
    else if constexpr (Mode == BlendDifference)
        return absolute(a - b);
    else if constexpr (Mode == BlendInvert)
        return 255 - b;
    else if constexpr (Mode == BlendLogicalAnd)
        return a & b;
    else if constexpr (Mode == BlendLogicalOr)
        return a | b;
    else if constexpr (Mode == BlendLogicalExor)
        return a ^ b;
    else if constexpr (Mode == BlendRed)
        return lane == 2 ? b : a;
    else if constexpr (Mode == BlendGreen)
        return lane == 1 ? b : a;
    else if constexpr (Mode == BlendBlue)
        return lane == 0 ? b : a;
    else
        return b;
}

#if defined(__SSE2__)
// modeByte for sixteen bytes (four pixels) at once.
template <int Mode>
inline __m128i modeBytes(__m128i a, __m128i b)
{
    // Mask of the alpha byte in each of the four pixels; the final line copies those bytes from
    // the overlay.
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    __m128i r;
    // Saturating adds and subtracts match clampHigh and clampLow byte for byte.
    if constexpr (Mode == BlendAddition)
        r = _mm_adds_epu8(a, b);
    else if constexpr (Mode == BlendSubtraction)
        r = _mm_subs_epu8(a, b);
    else if constexpr (Mode == BlendDifference)
        r = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
    else if constexpr (Mode == BlendInvert)
        r = _mm_xor_si128(b, _mm_set1_epi32(-1));
    else if constexpr (Mode == BlendLogicalAnd)
        r = _mm_and_si128(a, b);
    else if constexpr (Mode == BlendLogicalOr)
        r = _mm_or_si128(a, b);
    else if constexpr (Mode == BlendLogicalExor)
        r = _mm_xor_si128(a, b);
    else if constexpr (Mode == BlendRed || Mode == BlendGreen || Mode == BlendBlue) {
        // The chosen channel is taken from the overlay and every other byte from the base.
        const __m128i lane = _mm_set1_epi32(Mode == BlendRed ? 0x00FF0000 : Mode == BlendGreen ? 0x0000FF00 : 0x000000FF);
        r = _mm_or_si128(_mm_and_si128(lane, b), _mm_andnot_si128(lane, a));
    } else
        return b;
    return _mm_or_si128(_mm_andnot_si128(alpha, r), _mm_and_si128(alpha, b));
}
#endif

// A bytewise mode without a mask: every byte, the alpha's too, becomes (result x (256 - T) + base
// x T) >> 8, as the tables of mixRowsFor give it. Both products and their sum stay within 255 x 256,
// so sixteen bytes go through 16-bit lanes at a time. For Normal, T = 0 is the overlay and T = 256
// the base, copied.
template <int Mode>
void mixBytewiseRows(uint32_t* out, int outStride, const uint32_t* base, int baseStride, const uint32_t* overlay,
                     int overlayStride, int width, int height, int fixedT)
{
    // n counts bytes, four to a pixel.
    const int n = width * 4;
    for (int y = 0; y < height; ++y) {
        auto* o = reinterpret_cast<uint8_t*>(out + ptrdiff_t(y) * outStride);
        const auto* a = reinterpret_cast<const uint8_t*>(base + ptrdiff_t(y) * baseStride);
        const auto* b = reinterpret_cast<const uint8_t*>(overlay + ptrdiff_t(y) * overlayStride);
        // At these two weights the mix is an exact copy. memmove is used because out may be the
        // same buffer as base or overlay, and a copy onto itself is skipped.
        if (Mode == BlendNormal && (fixedT == 0 || fixedT == 256)) {
            const uint8_t* from = fixedT == 0 ? b : a;
            if (from != o)
                std::memmove(o, from, size_t(n));
            continue;
        }
        int k = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        // Both weights fit in a short because fixedT is clamped to 0..256.
        const __m128i wb = _mm_set1_epi16(short(256 - fixedT)), wa = _mm_set1_epi16(short(fixedT));
        for (; k + 16 <= n; k += 16) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
            const __m128i vb = modeBytes<Mode>(va, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k)));
            // Bytes are widened to 16-bit lanes, weighted, added and shifted back. The logical
            // shift treats sums up to 65280 as unsigned, and the pack cannot saturate because each
            // value is at most 255.
            const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb),
                                                            _mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa)), 8);
            const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb),
                                                            _mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa)), 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + k), _mm_packus_epi16(lo, hi));
        }
#endif
        // This scalar loop handles what remains after the 16-byte blocks: for a width of 5, n is
        // 20, one block covers 16 bytes and the last pixel's 4 bytes go here.
        for (; k < n; ++k)
            o[k] = uint8_t((modeByte<Mode>(a[k], b[k], k & 3) * (256 - fixedT) + a[k] * fixedT) >> 8);
    }
}

} // namespace

uint32_t blendPixel(uint32_t base, uint32_t overlay, int mode, int transparency)
{
    const int fixedT = fixedTransparency(transparency);
    // The mode is resolved once, and the instantiation it picks does the work.
    return withMode(mode, [&]<int M>() { return blendColour<M>(base, overlay, fixedT); });
}

uint32_t blendPixelWithAlpha(uint32_t base, uint32_t overlay, int mode, int transparency)
{
    // The colour comes from the mode mix and the alpha from combinedAlpha, which does not depend
    // on mode or transparency.
    return blendPixel(base, overlay, mode, transparency) | combinedAlpha(base, overlay) << 24;
}

// Blends in place into target, with the mode resolved once for the whole row instead of for each
// pixel.
void blendRowWithAlpha(uint32_t* target, const uint32_t* overlay, int count, int mode, int transparency)
{
    const int fixedT = fixedTransparency(transparency);
    withMode(mode, [&]<int M>() {
        for (int x = 0; x < count; ++x)
            target[x] = blendColour<M>(target[x], overlay[x], fixedT) | combinedAlpha(target[x], overlay[x]) << 24;
    });
}

void mixRows(uint32_t* out, int outStride, const uint32_t* base, int baseStride, const uint32_t* overlay,
             int overlayStride, const uint8_t* mask, int maskStride, int width, int height, int transparency,
             int mode)
{
    // The transparency is clamped here, unlike in blendPixel, because the table and byte-lane sums
    // need T within 0..256.
    const int fixedT = mixTransparency(transparency);
    GParallel::forRows(height, int64_t(width) * height, [&](int first, int last) {
        // forRows hands out row ranges [first, last); each range moves every pointer down first
        // rows and processes last - first rows.
        const ptrdiff_t y = first;
        // Codes outside 1..18 act as Normal.
        withMode(mode, [&]<int M>() {
            if constexpr (isBytewise(M)) {
                // With a mask, bytewise modes still take mixRowsFor, which is the only path that
                // reads the mask.
                if (!mask) {
                    mixBytewiseRows<M>(out + y * outStride, outStride, base + y * baseStride, baseStride,
                                       overlay + y * overlayStride, overlayStride, width, last - first, fixedT);
                    return;
                }
            }
            mixRowsFor<M>(out + y * outStride, outStride, base + y * baseStride, baseStride, overlay + y * overlayStride,
                          overlayStride, mask ? mask + y * maskStride : nullptr, maskStride, width, last - first,
                          fixedT);
        });
    });
}

bool mixGivesOverlay(int transparency, int mode)
{
    // withMode takes codes outside 1..18 as Normal.
    const bool normal = mode <= BlendNormal || mode >= BlendModeCount;
    // This is true for any transparency of 0 or below, because the clamp turns it into T = 0, the
    // weight at which the Normal mix returns the overlay.
    return normal && mixTransparency(transparency) == 0;
}

void PixMapARGB32::drawBlended(const PixMapARGB32& source, const GPoint& position, int transparency, int mode)
{
    // The source is placed at position and clipped to this map; a and the offsets it carries
    // describe only the overlapping part.
    const CopyArea a = clipCopyArea(source.size(), GRect(source.size()), size_, position);
    if (a.isEmpty())
        return;
    GParallel::forRows(a.height, int64_t(a.width) * a.height, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            blendRowWithAlpha(row(a.targetY + y) + a.targetX, source.row(a.sourceY + y) + a.sourceX, a.width, mode,
                              transparency);
    });
}

void PixMapARGB32::mixMaps(const PixMapARGB32& base, const PixMapARGB32& overlay, const PixChannel* mask,
                           int transparency, int mode, int left, int top, int right, int bottom)
{
    // Maps and mask of other sizes make the call do nothing; all of them share this map's row
    // length, which the single offset below relies on.
    if (base.size() != size_ || overlay.size() != size_ || (mask && mask->size() != size_))
        return;
    if (right < 0 || bottom < 0 || top >= size_.height || left >= size_.width)
        return;
    // Left and top are inclusive and right and bottom exclusive. A rectangle from -5 to 10 on a
    // map 8 wide becomes 0 to 8, which is 8 pixels.
    right = std::min(right, size_.width);
    bottom = std::min(bottom, size_.height);
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (right <= left || bottom <= top)
        return;
    const size_t offset = size_t(top) * size_t(size_.width) + size_t(left);
    // The mask is read with a row length in bytes equal to the maps' width in pixels.
    mixRows(data() + offset, size_.width, base.data() + offset, size_.width, overlay.data() + offset, size_.width,
            mask ? mask->data() + offset : nullptr, size_.width, right - left, bottom - top, transparency, mode);
}
