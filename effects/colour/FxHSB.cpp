// Hue/Saturation/Brightness (effect 8).
#include "effects/colour/FxHSB.h"

#include "effects/colour/TFxHSBDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"
#include "effects/framework/PointRunPath.h"
#include "model/pixels/ColorConversion.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>
#include <initializer_list>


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

// One build of the run per vector width; all give the same bytes. Each is compiled for its own
// instruction set: GCC takes it for a region by its pragmas, clang by an attribute given to every
// function of the region.
#define HSB_PRAGMA(x) _Pragma(#x)
#if defined(__clang__)
#define HSB_TARGET_BEGIN(isa) HSB_PRAGMA(clang attribute push(__attribute__((target(isa))), apply_to = function))
#define HSB_TARGET_END HSB_PRAGMA(clang attribute pop)
#else
#define HSB_TARGET_BEGIN(isa) HSB_PRAGMA(GCC push_options) HSB_PRAGMA(GCC target(isa))
#define HSB_TARGET_END HSB_PRAGMA(GCC pop_options)
#endif

HSB_TARGET_BEGIN("avx2,fma")
namespace eight {
using VF = float __attribute__((vector_size(32)));
using VI = int32_t __attribute__((vector_size(32)));
constexpr int kLanes = 8;
inline VF fmadd(VF a, VF b, VF c)
{
    return VF(_mm256_fmadd_ps(__m256(a), __m256(b), __m256(c)));
}
inline VI pick(VI table, VI index)
{
    return VI(_mm256_permutevar8x32_epi32(__m256i(table), __m256i(index)));
}
#include "effects/colour/HsbShiftRun.inc.h"
} // namespace eight
HSB_TARGET_END

// Where the processor has AVX-512, sixteen lanes take about half the time of eight.
HSB_TARGET_BEGIN("avx512f,avx512dq,avx512vl,avx512bw,fma")
namespace sixteen {
using VF = float __attribute__((vector_size(64)));
using VI = int32_t __attribute__((vector_size(64)));
constexpr int kLanes = 16;
inline VF fmadd(VF a, VF b, VF c)
{
    return VF(_mm512_fmadd_ps(__m512(a), __m512(b), __m512(c)));
}
inline VI pick(VI table, VI index)
{
    return VI(_mm512_maskz_permutexvar_epi32(__mmask16(0xFFFF), __m512i(index), __m512i(table)));
}
#include "effects/colour/HsbShiftRun.inc.h"
} // namespace sixteen
HSB_TARGET_END

// Without AVX2 (narrower vectors of the same code come out slower than the scalar form) each word
// goes through shift() itself.
void shiftRunBaseline(const uint32_t* in, uint32_t* out, int n, int hue, int sat, int bright)
{
    for (int x = 0; x < n; ++x)
        out[x] = FxHSB::shift(in[x], hue, sat, bright);
}

using ShiftRunFunction = void (*)(const uint32_t*, uint32_t*, int, int, int, int);
ShiftRunFunction shiftRunFor(PointRunPath path)
{
    switch (path) {
    case PointRunPath::Avx512: return &sixteen::shiftRun;
    case PointRunPath::Avx2: return &eight::shiftRun;
    default: return &shiftRunBaseline;
    }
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
    const ShiftRunFunction shiftWords = shiftRunFor(pointRunPath());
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
