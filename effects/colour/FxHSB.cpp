// Hue/Saturation/Brightness (effect 8).
#include "effects/colour/FxHSB.h"

#include "effects/colour/TFxHSBDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"
#include "model/pixels/ColorConversion.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cstring>


namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 0, 360, 0, 49481},
    {BlockEntryKind::Int, -100, 100, 0, 49973},
    {BlockEntryKind::Int, -100, 100, 0, 49556},
});

// Towards 0 for a negative percentage, towards 1 for a positive one.
inline float moved(float x, int percent)
{
    if (percent < 0)
        return x * float(percent + 100) * 0.01f;
    return x + (1.0f - x) * float(percent) * 0.01f;
}

inline uint32_t byteOf(float c)
{
    return uint32_t(int(c * 255.0f + 0.5f)) & 0xFF;
}

// FxHSB::shift for a run of words, eight at a time in AVX2 vectors: every case is computed and the
// right one chosen by lane, each value by the same single-precision operations in the same order
// as shift() (the vectors' division, conversion and rounding are the scalar ones lane by lane),
// so the bytes equal shift()'s.
__attribute__((target("avx2"))) void shiftRunAvx2(const uint32_t* in, uint32_t* out, int n, int hueTurn, int sat,
                                                  int bright)
{
    using VF = float __attribute__((vector_size(32)));
    using VI = int32_t __attribute__((vector_size(32)));
    constexpr int kLanes = 8;
    const VF zero = {}, one = zero + 1.0f;
    const float turn = float(hueTurn);
    const bool satDown = sat < 0, brightDown = bright < 0;
    const float satLow = float(sat + 100), satHigh = float(sat);
    const float brightLow = float(bright + 100), brightHigh = float(bright);
    for (int x = 0; x < n; x += kLanes) {
        // Whole vectors are copied by a fixed size (no library call); the last part is padded.
        const int count = std::min(kLanes, n - x);
        VI w = {};
        if (count == kLanes)
            std::memcpy(&w, in + x, sizeof w);
        else
            std::memcpy(&w, in + x, sizeof(uint32_t) * size_t(count));
        const VI first = w & 0xFF, second = (w >> 8) & 0xFF, third = (w >> 16) & 0xFF;
        const VF r = __builtin_convertvector(first, VF) / 255.0f;
        const VF g = __builtin_convertvector(second, VF) / 255.0f;
        const VF b = __builtin_convertvector(third, VF) / 255.0f;
        // rgbToHsv
        VF max = r > g ? r : g;
        max = max > b ? max : b;
        VF min = r < g ? r : g;
        min = min < b ? min : b;
        const VF delta = max - min;
        const VF s0 = max != zero ? delta / max : zero;
        const VI rMax = r == max, gMax = g == max;
        const VF diff = rMax ? g - b : (gMax ? b - r : r - g);
        const VF turned = diff * 60.0f / delta;
        VF h0 = rMax ? turned : (gMax ? turned + 120.0f : turned + 240.0f);
        h0 = h0 < zero ? h0 + 360.0f : h0;
        h0 = h0 > 360.0f ? h0 - 360.0f : h0;
        h0 = s0 == zero ? zero : h0;
        // The turn and the moves of shift()
        VF h = h0 + turn;
        h = h >= 360.0f ? h - 360.0f : h;
        const VF s = satDown ? s0 * satLow * 0.01f : s0 + (one - s0) * satHigh * 0.01f;
        const VF v = brightDown ? max * brightLow * 0.01f : max + (one - max) * brightHigh * 0.01f;
        // hsvToRgb
        const VF hw = h == 360.0f ? zero : h;
        const VF hs = hw == zero ? zero : hw / 60.0f;
        const VI i = __builtin_convertvector(hs, VI);
        const VF f = hs - __builtin_convertvector(i, VF);
        const VF p = (one - s) * v;
        const VF q = (one - s * f) * v;
        const VF t = (one - (one - f) * s) * v;
        // The six sectors by ranges of i (sector 5 and anything outside 0..4 take the last case).
        const VI last = (i < 0) | (i > 4);
        VF oa = last ? v : i < 1 ? v : i < 2 ? q : i < 4 ? p : t;
        VF ob = last ? p : i < 1 ? t : i < 3 ? v : i < 4 ? q : p;
        VF oc = last ? q : i < 2 ? p : i < 3 ? t : v;
        const VI grey = s == zero;
        oa = grey ? v : oa;
        ob = grey ? v : ob;
        oc = grey ? v : oc;
        const VF ra = oa * 255.0f + 0.5f, rb = ob * 255.0f + 0.5f, rc = oc * 255.0f + 0.5f;
        const VI bytes = (__builtin_convertvector(ra, VI) & 0xFF) | (__builtin_convertvector(rb, VI) & 0xFF) << 8 |
                         (__builtin_convertvector(rc, VI) & 0xFF) << 16;
        if (count == kLanes)
            std::memcpy(out + x, &bytes, sizeof bytes);
        else
            std::memcpy(out + x, &bytes, sizeof(uint32_t) * size_t(count));
    }
}

// Without AVX2 (narrower vectors of the same code come out slower than the scalar form) each word
// goes through shift() itself.
void shiftRunBaseline(const uint32_t* in, uint32_t* out, int n, int hue, int sat, int bright)
{
    for (int x = 0; x < n; ++x)
        out[x] = FxHSB::shift(in[x], hue, sat, bright);
}

using ShiftRunFunction = void (*)(const uint32_t*, uint32_t*, int, int, int, int);
ShiftRunFunction shiftRunForThisProcessor()
{
    static const ShiftRunFunction chosen = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? &shiftRunAvx2 : &shiftRunBaseline;
    }();
    return chosen;
}

} // namespace

FxHSB::FxHSB()
{
    panel_ = new TFxHSBDlg(nullptr, this);
    initDefaults();
}

GString FxHSB::displayName() const
{
    return LoadRStrG(50084);
}

uint32_t FxHSB::shift(uint32_t in, int hueTurn, int sat, int bright)
{
    const float a = float(in & 0xFF) / 255.0f, b = float((in >> 8) & 0xFF) / 255.0f, c = float((in >> 16) & 0xFF) / 255.0f;
    float h = 0, s = 0, v = 0;
    rgbToHsv(a, b, c, h, s, v);
    h += float(hueTurn);
    if (h >= 360.0f)
        h -= 360.0f;
    s = moved(s, sat);
    v = moved(v, bright);
    float oa = 0, ob = 0, oc = 0;
    hsvToRgb(h, s, v, oa, ob, oc);
    return byteOf(oa) | byteOf(ob) << 8 | byteOf(oc) << 16;
}

bool FxHSB::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    const int h = hue, s = saturation, v = brightness;
    const ShiftRunFunction shiftWords = shiftRunForThisProcessor();
    return applyPointRuns(this, rect, destination, source, mask,
                          [&](int, int, int n, const uint32_t* in, uint32_t* colours) { shiftWords(in, colours, n, h, s, v); });
}

uint8_t* FxHSB::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxHSB::takeParamBlock()
{
    hue.setFromOutside(theBlock.value(0));
    saturation.setFromOutside(theBlock.value(1));
    brightness.setFromOutside(theBlock.value(2));
}

bool FxHSB::isIdentity() const
{
    return hue == 0 && saturation == 0 && brightness == 0;
}

void FxHSB::setPreset(int n)
{
    if (n == 0) {
        hue = 107;
        saturation = 0;
        brightness = 0;
    }
}
