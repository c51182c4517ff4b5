// Barrel/Pincushion Correction (effect 55).
#include "effects/distort/FxBarrelPin.h"

#include "effects/distort/SampleBilinear.h"
#include "effects/distort/TFxBarrelPinDlg.h"
#include "effects/framework/EffectParamBlock.h"
#include "effects/framework/PointOp.h"

#include "libs/GCL/GPathChoice.h"
#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>

namespace {

EffectParamBlock theBlock({
    {BlockEntryKind::Int, -100, 100, 0, 50195},
    {BlockEntryKind::Switch, 0, 0, 0, 49632},
});

// What every pixel of one apply shares: the centre, the reference radius, the strength and the
// source picture with its background.
struct Lens {
    double hx, hy, R, f;
    int W, H;
    const uint32_t* pixels;
    uint32_t background;
};

// The source position of pixel (x, y) for a strength other than 0.
inline void lensPosition(const Lens& k, int x, int y, double& sx, double& sy)
{
    const double dx = k.hx - x, dy = k.hy - y;
    const double dist = std::sqrt(dx * dx + dy * dy);
    double ux = 1.0, uy = 1.0;
    if (dist != 0) {
        ux = (x - k.hx) / dist;
        uy = (y - k.hy) / dist;
    }
    const double q = dist / k.R;
    const double rs = k.R * ((k.f * q * q + (1 - k.f)) * q);
    sx = k.hx + rs * ux;
    sy = k.hy + rs * uy;
}

// Columns [left, right) of row y, one pixel at a time; the mask only selects: any byte but 0
// corrects fully.
void lensRowPlain(const Lens& k, int y, int left, int right, const uint32_t* s, uint32_t* d, const uint8_t* m)
{
    for (int x = left; x < right; ++x) {
        if (m && m[x] == 0) {
            d[x] = s[x];
            continue;
        }
        if (k.f == 0) {
            // No distortion samples the pixel's own place exactly; the way round through the
            // radius could land a rounding error off it.
            d[x] = sampleBilinear(x, y, k.W, k.H, k.pixels, k.background);
            continue;
        }
        double sx = 0, sy = 0;
        lensPosition(k, x, y, sx, sy);
        d[x] = sampleBilinear(sx, sy, k.W, k.H, k.pixels, k.background);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// As lensRowPlain for a strength other than 0, four pixels at a time: lensPosition's operations in
// its order lane by lane (the vectors' square root and division round as the scalar ones do), so
// the bytes are the same.
__attribute__((target("avx2"))) void lensRowAvx2(const Lens& k, int y, int left, int right, const uint32_t* s,
                                                 uint32_t* d, const uint8_t* m)
{
    const __m256d hx = _mm256_set1_pd(k.hx), hy = _mm256_set1_pd(k.hy), R = _mm256_set1_pd(k.R);
    const __m256d f = _mm256_set1_pd(k.f), rest = _mm256_set1_pd(1 - k.f), one = _mm256_set1_pd(1.0);
    const double dyRow = k.hy - y;
    const __m256d dySquared = _mm256_set1_pd(dyRow * dyRow), towardY = _mm256_set1_pd(y - k.hy);
    const __m256d steps = _mm256_setr_pd(0, 1, 2, 3);
    int x = left;
    for (; x + 4 <= right; x += 4) {
        const __m256d xs = _mm256_add_pd(_mm256_set1_pd(double(x)), steps);
        const __m256d dx = _mm256_sub_pd(hx, xs);
        const __m256d dist = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), dySquared));
        const __m256d away = _mm256_cmp_pd(dist, _mm256_setzero_pd(), _CMP_NEQ_UQ);
        const __m256d ux = _mm256_blendv_pd(one, _mm256_div_pd(_mm256_sub_pd(xs, hx), dist), away);
        const __m256d uy = _mm256_blendv_pd(one, _mm256_div_pd(towardY, dist), away);
        const __m256d q = _mm256_div_pd(dist, R);
        const __m256d rs =
            _mm256_mul_pd(R, _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(f, q), q), rest), q));
        const __m256d sx = _mm256_add_pd(hx, _mm256_mul_pd(rs, ux));
        const __m256d sy = _mm256_add_pd(hy, _mm256_mul_pd(rs, uy));
        sampleBilinear4(sx, sy, k.W, k.H, k.pixels, k.background, d + x);
        if (m)
            for (int i = 0; i < 4; ++i)
                if (m[x + i] == 0)
                    d[x + i] = s[x + i];
    }
    lensRowPlain(k, y, x, right, s, d, m);
}
#endif

} // namespace

FxBarrelPin::FxBarrelPin()
{
    panel_ = new TFxBarrelPinDlg(nullptr, this);
    initDefaults();
}

GString FxBarrelPin::displayName() const
{
    return LoadRStrG(50086);
}

bool FxBarrelPin::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                        const PixChannel* mask)
{
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    const int W = destination.width(), H = destination.height();
    const double f = value * (1.0 / 750);
    const double hx = W * 0.5, hy = H * 0.5;
    const double diagonal = std::sqrt(hx * hx + hy * hy), shorter = std::min(W, H) * 0.5;
    double R = avoidBorders ? (f > 0 ? diagonal : shorter) : (f < 0 ? diagonal : shorter);
    if (R == 0)
        R = 1;
    const Lens k{hx, hy, R, f, W, H, source.data(), uint32_t(int32_t(color)) | 0xFF000000u};
    auto row = &lensRowPlain;
#if defined(__x86_64__) || defined(__i386__)
    if (f != 0 && gcpuHasAvx2())
        row = &lensRowAvx2;
#endif
    forEffectRows(this, r, [&](int y) {
        row(k, y, r.left, r.right, source.row(y), destination.row(y), mask ? mask->row(y) : nullptr);
    });
    return true;
}

uint8_t* FxBarrelPin::paramBlock()
{
    return theBlock.fill(effectId());
}

void FxBarrelPin::takeParamBlock()
{
    value.setFromOutside(theBlock.value(0));
    avoidBorders.setFromOutside(theBlock.value(1) != 0);
    color = 0xFFFFFF;
}
