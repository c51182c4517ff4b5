// Add noise (effect 23).
#include "effects/colour/FxAddNoise.h"

#include "effects/colour/TFxAddNoiseDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"
#include "effects/framework/PointRunPath.h"

#include "libs/GCL/GRandom.h"
#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, 1, 100, 50, 50049},
    {BlockEntryKind::Int, 1, 100, 80, 49378},
    {BlockEntryKind::Switch, 0, 0, 1, 49479},
});

inline uint32_t darkened(uint32_t byte, uint32_t noise)
{
    const int v = int(byte) - int(noise >> 1);
    return uint32_t(std::max(v, 0));
}

// What one apply needs per pixel: the generator, the divisor of the noise amounts with its
// single-precision inverse rounded up, and the highest remainder by 100 that the density lets
// through.
struct NoiseRun {
    GRandom random;
    int32_t divisor;
    float inverseUp;
    int32_t highest;
};

// (high * 256 + low) % a for high below a (or below 256) and low a byte, with a in 2..255. The
// quotient is below 256, and the product with an inverse just above 1/a (at most two ulps) lies
// between it and the next integer (over by under 2^-14, while a quotient that is not whole is at
// least 1/a short of the next one), so its truncation is exact without a correction; this was
// checked for every a and every numerator. A remainder of a wider number goes byte by byte,
// highest first, in a form that vectorises where an integer remainder by a variable does not.
[[gnu::always_inline]] inline uint32_t remainderStep(uint32_t high, uint32_t low, int32_t a, float inverseUp)
{
    const int32_t n = int32_t(high << 8 | low);
    const int32_t q = int32_t(float(n) * inverseUp);
    return uint32_t(n - q * a);
}

// The colours of n pixels whose first has the map index first, the source words in: a density
// share of them darkened, each by its own generator value. Every pixel's noise depends only on its
// index, so the stretch is computed whole, without branches.
template <bool InColour>
[[gnu::always_inline]] inline void noiseRun(const NoiseRun& k, uint32_t first, int n, const uint32_t* __restrict in,
                                            uint32_t* __restrict out)
{
    const GRandom random = k.random;
    const int32_t a = k.divisor, highest = k.highest;
    const float inverseUp = k.inverseUp;
    for (int x = 0; x < n; ++x) {
        const uint32_t h = random.hashAt(int32_t(first + uint32_t(x)));
        // The remainders of the low 24 bits' top byte, top two bytes and all three, each from the
        // one before; grey takes all four bytes' remainder.
        uint32_t top = 0;
        if constexpr (!InColour)
            top = remainderStep(0, h >> 24, a, inverseUp);
        uint32_t nB = remainderStep(top, (h >> 16) & 0xFF, a, inverseUp);
        uint32_t nG = remainderStep(nB, (h >> 8) & 0xFF, a, inverseUp);
        const uint32_t nR = remainderStep(nG, h & 0xFF, a, inverseUp);
        if constexpr (!InColour)
            nB = nG = nR;
        const uint32_t w = in[x];
        const uint32_t noisy = darkened((w >> 16) & 0xFF, nR) << 16 | darkened((w >> 8) & 0xFF, nG) << 8 |
                               darkened(w & 0xFF, nB);
        // A mask, not a choice: the compiler would move the noise's conversions into a branch.
        const uint32_t kept = uint32_t(0) - uint32_t(int32_t(h % 100) > highest);
        out[x] = (noisy & ~kept) | (w & 0x00FFFFFFu & kept);
    }
}

// One build per vector width the processor may have; both give the same bytes.
using NoiseRunFunction = void (*)(const NoiseRun&, uint32_t, int, const uint32_t*, uint32_t*);
template <bool InColour>
__attribute__((target("avx2"))) void noiseRunAvx2(const NoiseRun& k, uint32_t first, int n, const uint32_t* in,
                                                  uint32_t* out)
{
    noiseRun<InColour>(k, first, n, in, out);
}
template <bool InColour>
__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))) void noiseRunAvx512(const NoiseRun& k, uint32_t first,
                                                                                  int n, const uint32_t* in,
                                                                                  uint32_t* out)
{
    noiseRun<InColour>(k, first, n, in, out);
}
template <bool InColour>
void noiseRunBaseline(const NoiseRun& k, uint32_t first, int n, const uint32_t* in, uint32_t* out)
{
    noiseRun<InColour>(k, first, n, in, out);
}

NoiseRunFunction noiseRunFor(PointRunPath path, bool inColour)
{
    switch (path) {
    case PointRunPath::Avx512: return inColour ? &noiseRunAvx512<true> : &noiseRunAvx512<false>;
    case PointRunPath::Avx2: return inColour ? &noiseRunAvx2<true> : &noiseRunAvx2<false>;
    default: return inColour ? &noiseRunBaseline<true> : &noiseRunBaseline<false>;
    }
}

} // namespace

FxAddNoise::FxAddNoise()
{
    panel_ = new TFxAddNoiseDlg(nullptr, this);
    initDefaults();
}

GString FxAddNoise::displayName() const
{
    return LoadRStrG(49936);
}

bool FxAddNoise::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source, const PixChannel* mask)
{
    const int32_t a = std::clamp(int32_t(amount), 1, 100) * 255 / 100;
    // A pixel gets noise when its value's remainder by 100 is below the density.
    const int32_t highest = int32_t(std::clamp(int64_t(density) - 1, int64_t(-1), int64_t(99)));
    const NoiseRun k{GRandom(kSeed), a, std::nextafter(1.0f / float(a), 1.0f), highest};
    const NoiseRunFunction run = noiseRunFor(pointRunPath(), colour);
    const int width = destination.width();
    return applyPointRuns(this, rect, destination, source, mask,
                          [&](int y, int x, int n, const uint32_t* in, uint32_t* colours) {
                              // The generator's index is the position in the whole map, whatever
                              // the rectangle, wrapping as 32-bit arithmetic does.
                              const uint32_t first = uint32_t(int64_t(y) * width) + uint32_t(x);
                              run(k, first, n, in, colours);
                          });
}

uint8_t* FxAddNoise::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxAddNoise::takeParamBlock()
{
    amount.setFromOutside(theBlock.value(0));
    density.setFromOutside(theBlock.value(1));
    colour = theBlock.value(2) != 0;
}

// Colour is the block's value, whether or not a block was asked for before.
void FxAddNoise::setPreset(int n)
{
    if (n == 0) {
        amount = 40;
        density = 42;
        colour = true;
    }
}
