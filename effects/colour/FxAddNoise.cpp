// Add noise (effect 23).
#include "effects/colour/FxAddNoise.h"

#include "effects/colour/TFxAddNoiseDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"
#include "effects/framework/PointRunPath.h"

#include "libs/GCL/GRandom.h"
#include "libs/GCL/GStringTable.h"

#include <algorithm>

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
// single-precision inverse, and the highest remainder by 100 that the density lets through.
struct NoiseRun {
    GRandom random;
    int32_t divisor;
    float inverse;
    int32_t highest;
};

// n % a for n below 2^24 and a in 2..255: the single-precision quotient is less than one off the
// true one (both roundings together err by under 2^-23 of a quotient below 2^23), so one
// correction either way makes it exact, in a form that vectorises where an integer remainder by
// a variable does not.
[[gnu::always_inline]] inline uint32_t remainder(uint32_t n, int32_t a, float inverse)
{
    const int32_t q = int32_t(float(int32_t(n)) * inverse);
    int32_t r = int32_t(n) - q * a;
    r = r < 0 ? r + a : r;
    r = r >= a ? r - a : r;
    return uint32_t(r);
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
    const float inverse = k.inverse;
    for (int x = 0; x < n; ++x) {
        const uint32_t h = random.hashAt(int32_t(first + uint32_t(x)));
        uint32_t nB, nG, nR;
        if (InColour) {
            const uint32_t v = h & 0x00FFFFFFu;
            nB = remainder(v >> 16, a, inverse);
            nG = remainder(v >> 8, a, inverse);
            nR = remainder(v, a, inverse);
        } else {
            // h % a from its top 24 bits' remainder and its low byte.
            nB = nG = nR = remainder(remainder(h >> 8, a, inverse) << 8 | (h & 0xFF), a, inverse);
        }
        const uint32_t w = in[x];
        const uint32_t noisy = darkened((w >> 16) & 0xFF, nR) << 16 | darkened((w >> 8) & 0xFF, nG) << 8 |
                               darkened(w & 0xFF, nB);
        out[x] = int32_t(h % 100) <= highest ? noisy : w & 0x00FFFFFFu;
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
    const NoiseRun k{GRandom(kSeed), a, 1.0f / float(a), highest};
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
