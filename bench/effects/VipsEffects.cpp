// The libvips side of the effect benchmarks.
#include "bench/effects/VipsEffects.h"
#include "libs/GCL/GParallel.h"

#include "bench/support/BenchRun.h"
#include "bench/support/VipsPixels.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <thread>
#include <vector>

namespace {

// Filled by registerVipsEffectRows. vipsRun always reads g_base and g_overlay, and the filter rows
// use it too, so registerVipsEffectRows has to be called before any of those rows execute.
VipsPicture g_base, g_overlay;
// Own copy of the caller's 256 bytes, so the caller's buffer need not outlive registration.
unsigned char g_table[256];

// Wraps width x height x 4 bytes of p.pixels as a 4-band uchar image, then copies it with the sRGB
// interpretation set. The copy holds its own reference to raw, so raw can be unreffed here. If
// vips_copy fails, null is returned.
VipsImage* vipsOf(const VipsPicture& p)
{
    VipsImage* raw = vips_image_new_from_memory(p.pixels, size_t(p.width) * size_t(p.height) * 4, p.width, p.height, 4,
                                                VIPS_FORMAT_UCHAR);
    VipsImage* typed = nullptr;
    vips_copy(raw, &typed, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    g_object_unref(raw);
    return typed;
}

// Builds the operation on every iteration and computes every pixel into one buffer allocated
// before the loop, as ours write into a map made beforehand.
template <typename Op>
void vipsRun(benchmark::State& state, Op&& op)
{
    // A range(0) of 0 or less means all processors, as in the other anchor rows.
    vips_concurrency_set(state.range(0) > 0 ? int(state.range(0)) : GParallel::processorCount());
    vipsComputeEach(state, vipsOf(g_base), vipsOf(g_overlay), op);
}

using RowRun = void (*)(benchmark::State&);

// Takes the array by reference so that N is deduced from the table passed in.
template <size_t N>
void registerRows(const std::pair<const char*, RowRun> (&rows)[N])
{
    for (const auto& [name, run] : rows)
        registerAnchorRow(name, run);
}

void vipsLinear(benchmark::State& state)
{
    vipsRun(state, [](VipsImage* base, VipsImage*, VipsImage** out) {
        // Each colour band is multiplied by 1.1 and then 7 is added; alpha uses 1 and 0, so it is
        // unchanged. For example, 100 becomes 117. The "uchar" option asks for uchar output.
        const double a[4] = {1.1, 1.1, 1.1, 1.0}, b[4] = {7, 7, 7, 0};
        VipsImage* scaled = nullptr;
        if (vips_linear(base, &scaled, a, b, 4, "uchar", TRUE, nullptr) != 0)
            return -1;
        *out = scaled;
        return 0;
    });
}

void vipsMaplut(benchmark::State& state)
{
    // A 256 x 1, single-band image over g_table. It is unreffed only after vipsRun returns,
    // because the lambda uses it on every iteration.
    VipsImage* lut = vips_image_new_from_memory(g_table, 256, 256, 1, 1, VIPS_FORMAT_UCHAR);
    vipsRun(state, [lut](VipsImage* base, VipsImage*, VipsImage** out) { return vips_maplut(base, out, lut, nullptr); });
    g_object_unref(lut);
}

void vipsOver(benchmark::State& state)
{
    vipsRun(state, vipsOverToBytes);
}

// To hue, saturation and value, one linear map of those, and back: the work of our hue,
// saturation and brightness shift.
void vipsHsb(benchmark::State& state)
{
    vipsRun(state, [](VipsImage* base, VipsImage*, VipsImage** out) {
        VipsImage *rgb = nullptr, *hsv = nullptr, *moved = nullptr;
        // Keeps bands 0 to 2 and drops alpha. Each later step runs only if every earlier one
        // returned 0, so the first error code is the one returned.
        int r = vips_extract_band(base, &rgb, 0, "n", 3, nullptr);
        if (r == 0)
            r = vips_sRGB2HSV(rgb, &hsv, nullptr);
        // Adds 76 to band 0 (hue), scales band 1 (saturation) by 1.2 and scales band 2 (value) by
        // 0.9.
        const double a[3] = {1.0, 1.2, 0.9}, b[3] = {76, 0, 0};
        if (r == 0)
            r = vips_linear(hsv, &moved, a, b, 3, "uchar", TRUE, nullptr);
        if (r == 0)
            r = vips_HSV2sRGB(moved, out, nullptr);
        // The intermediates are unreffed whether the chain succeeded or not. Any that were never
        // created are still null and are skipped.
        for (VipsImage* i : {rgb, hsv, moved})
            if (i)
                g_object_unref(i);
        return r;
    });
}

// Each colour band scaled about the centre by its own factor with bilinear interpolation, then
// joined: the work of our chromatic aberration.
void vipsAffine3(benchmark::State& state)
{
    vipsRun(state, [](VipsImage* base, VipsImage*, VipsImage** out) {
        // The offsets odx = cx - k cx and ody = cy - k cy keep the centre fixed: cx maps to k cx +
        // cx - k cx = cx. For width 1000 and k = 1 / 0.98, odx is about -10.2. oarea keeps every
        // output the size of the input, so the three bands line up for vips_bandjoin.
        const double factors[3] = {1.0 / 0.98, 1.0 / 0.99, 1.0};
        const double cx = base->Xsize * 0.5, cy = base->Ysize * 0.5;
        VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
        VipsArrayInt* area = vips_array_int_newv(4, 0, 0, base->Xsize, base->Ysize);
        VipsImage* scaled[3] = {};
        int r = 0;
        // The loop stops at the first failure. Slots of scaled that were never filled stay null
        // and are skipped in the cleanup below.
        for (int band = 0; band < 3 && r == 0; ++band) {
            VipsImage* one = nullptr;
            r = vips_extract_band(base, &one, band, nullptr);
            const double k = factors[band];
            if (r == 0)
                r = vips_affine(one, &scaled[band], k, 0.0, 0.0, k, "interpolate", bilinear, "oarea", area, "odx",
                                cx - k * cx, "ody", cy - k * cy, nullptr);
            if (one)
                g_object_unref(one);
        }
        if (r == 0)
            r = vips_bandjoin(scaled, out, 3, nullptr);
        for (VipsImage* i : scaled)
            if (i)
                g_object_unref(i);
        // The interpolator and the area are shared by all three bands and are released only after
        // the last band is done.
        vips_area_unref(VIPS_AREA(area));
        g_object_unref(bilinear);
        return r;
    });
}

void vipsConv5x5(benchmark::State& state)
{
    // The 5 x 5 kernel is copied into doubles because the matrix image is built from a double
    // array. "scale" is set to the divisor, so vips_conv divides each weighted sum by it.
    double weights[25];
    for (int i = 0; i < 25; ++i)
        weights[i] = kUserKernel5x5[i];
    VipsImage* mask = vips_image_new_matrix_from_array(5, 5, weights, 25);
    vips_image_set_double(mask, "scale", kUserKernelDivisor);
    vipsRun(state, [mask](VipsImage* base, VipsImage*, VipsImage** out) {
        return vips_conv(base, out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
    });
    g_object_unref(mask);
}

} // namespace

// Registers the row at the benchrun thread counts, but only if benchrun::runsNow accepts its name.
void registerAnchorRow(const char* name, void (*run)(benchmark::State&))
{
    if (benchrun::runsNow(name))
        benchrun::threadRows(benchmark::RegisterBenchmark(name, run));
}

bool startVipsEffects(const char* argv0)
{
    // VIPS_INIT returns nonzero on failure, and then no vips rows should be registered.
    if (VIPS_INIT(argv0))
        return false;
    // A maximum of 0 turns off the operation cache, so each iteration computes its operations
    // again instead of reusing a cached result.
    vips_cache_set_max(0);
    return true;
}

void stopVipsEffects()
{
    // Must come after every vips row has run. No vips call may follow it.
    vips_shutdown();
}

void registerVipsEffectRows(VipsPicture base, VipsPicture overlay, const uint8_t* table256)
{
    g_base = base;
    g_overlay = overlay;
    // table256 must point to at least 256 bytes.
    for (int i = 0; i < 256; ++i)
        g_table[i] = table256[i];
    const std::pair<const char*, void (*)(benchmark::State&)> rows[] = {
        {"vips/linear", vipsLinear},
        {"vips/maplut", vipsMaplut},
        {"vips/composite2/over", vipsOver},
        {"vips/sRGB2HSV+linear+HSV2sRGB", vipsHsb},
        {"vips/affine3/bilinear", vipsAffine3},
        {"vips/conv/5x5", vipsConv5x5}};
    for (const auto& [name, run] : rows)
        registerAnchorRow(name, run);
}

// ---- Anchors of the stylize and distortion filters ------------------------------------------------

namespace {

// The picture's coordinates relative to its centre, as a two-band float image.
int centredCoordinates(VipsImage* in, VipsImage** out)
{
    // vips_xyz gives band 0 = x and band 1 = y. Subtracting half the size centres them: with width
    // 1000, x = 0 becomes -500 and x = 500 becomes 0.
    VipsImage* xy = nullptr;
    if (vips_xyz(&xy, in->Xsize, in->Ysize, nullptr) != 0)
        return -1;
    const double a[2] = {1, 1}, b[2] = {-in->Xsize * 0.5, -in->Ysize * 0.5};
    const int r = vips_linear(xy, out, a, b, 2, nullptr);
    g_object_unref(xy);
    return r;
}

// Maps the centred coordinates times a per-pixel factor back to picture coordinates and samples.
int remapScaled(VipsImage* in, VipsImage* centred, VipsImage* factor, VipsImage** out)
{
    // The one-band factor multiplies both coordinate bands, and half the size is then added back.
    // A factor of 1 gives each pixel its own position, so vips_mapim reproduces the picture
    // unchanged.
    VipsImage *scaled = nullptr, *index = nullptr;
    int r = vips_multiply(centred, factor, &scaled, nullptr);
    const double a[2] = {1, 1}, b[2] = {in->Xsize * 0.5, in->Ysize * 0.5};
    if (r == 0)
        r = vips_linear(scaled, &index, a, b, 2, nullptr);
    VipsInterpolate* bilinear = vips_interpolate_new("bilinear");
    if (r == 0)
        r = vips_mapim(in, out, index, "interpolate", bilinear, nullptr);
    g_object_unref(bilinear);
    if (scaled)
        g_object_unref(scaled);
    if (index)
        g_object_unref(index);
    return r;
}

// The squared distance from the centre, one band.
int squaredRadius(VipsImage* centred, VipsImage** out)
{
    // Squares both bands, then averages them and doubles the result, giving x² + y². For example,
    // (3, 4) gives 9 and 16, their mean 12.5, and 25.
    VipsImage *sq = nullptr, *mean = nullptr;
    int r = vips_multiply(centred, centred, &sq, nullptr);
    if (r == 0)
        r = vips_bandmean(sq, &mean, nullptr);
    if (r == 0)
        r = vips_linear1(mean, out, 2, 0, nullptr);
    if (sq)
        g_object_unref(sq);
    if (mean)
        g_object_unref(mean);
    return r;
}

// Builds the centred coordinates, asks factor for a one-band scale, and remaps. Both temporaries
// are released on every path.
template <typename Factor>
int remapWith(VipsImage* in, VipsImage** out, Factor&& factor)
{
    VipsImage *centred = nullptr, *f = nullptr;
    int r = centredCoordinates(in, &centred);
    if (r == 0)
        r = factor(in, centred, &f);
    if (r == 0)
        r = remapScaled(in, centred, f, out);
    if (centred)
        g_object_unref(centred);
    if (f)
        g_object_unref(f);
    return r;
}

void vipsRank(benchmark::State& state)
{
    // Uses a 7 x 7 window, and index 0 picks the smallest value in it.
    vipsRun(state, [](VipsImage* base, VipsImage*, VipsImage** out) { return vips_rank(base, out, 7, 7, 0, nullptr); });
}

void vipsLineConv(benchmark::State& state)
{
    // A 5 x 1 mask of -1, -1, 1, 1, 0. The offset of 128 makes flat areas come out at 128 before
    // the cast to uchar.
    VipsImage* mask = vips_image_new_matrixv(5, 1, -1.0, -1.0, 1.0, 1.0, 0.0);
    vips_image_set_double(mask, "offset", 128);
    vipsRun(state, [mask](VipsImage* base, VipsImage*, VipsImage** out) {
        VipsImage* conv = nullptr;
        if (vips_conv(base, &conv, mask, "precision", VIPS_PRECISION_INTEGER, nullptr) != 0)
            return -1;
        const int r = vips_cast(conv, out, VIPS_FORMAT_UCHAR, nullptr);
        g_object_unref(conv);
        return r;
    });
    g_object_unref(mask);
}

void vipsConcentric(benchmark::State& state)
{
    vipsRun(state, [](VipsImage* base, VipsImage*, VipsImage** out) {
        return remapWith(base, out, [](VipsImage*, VipsImage* centred, VipsImage** f) {
            // 1 + A sin(r * 360 / WL) / r, with a wavelength of 40 and an amplitude of 10 pixels.
            VipsImage *sq = nullptr, *rad = nullptr, *angle = nullptr, *sine = nullptr, *shift = nullptr;
            // vips_sin takes degrees, so 9 = 360 / 40 gives one period every 40 pixels. Adding
            // 0.001 to r keeps the division finite at the centre, where r = 0.
            int r = squaredRadius(centred, &sq);
            if (r == 0)
                r = vips_pow_const1(sq, &rad, 0.5, nullptr);
            if (r == 0)
                r = vips_linear1(rad, &angle, 9, 0, nullptr);
            if (r == 0)
                r = vips_sin(angle, &sine, nullptr);
            VipsImage* offsetRad = nullptr;
            if (r == 0)
                r = vips_linear1(rad, &offsetRad, 1, 0.001, nullptr);
            if (r == 0)
                r = vips_divide(sine, offsetRad, &shift, nullptr);
            if (r == 0)
                r = vips_linear1(shift, f, 10, 1, nullptr);
            for (VipsImage* i : {sq, rad, angle, sine, shift, offsetRad})
                if (i)
                    g_object_unref(i);
            return r;
        });
    });
}

void vipsBarrel(benchmark::State& state)
{
    vipsRun(state, [](VipsImage* base, VipsImage*, VipsImage** out) {
        return remapWith(base, out, [](VipsImage* in, VipsImage* centred, VipsImage** f) {
            // 1 + k r^2 with k set so that the corner moves out by a tenth.
            VipsImage* sq = nullptr;
            int r = squaredRadius(centred, &sq);
            // corner is the squared half-diagonal, so at a corner f = 1 + 0.1. For 1000 x 700,
            // corner = (1000000 + 490000) / 4 = 372500.
            const double corner = (in->Xsize * in->Xsize + in->Ysize * in->Ysize) * 0.25;
            if (r == 0)
                r = vips_linear1(sq, f, 0.1 / corner, 1, nullptr);
            if (sq)
                g_object_unref(sq);
            return r;
        });
    });
}

void vipsPerspective(benchmark::State& state)
{
    vipsRun(state, [](VipsImage* base, VipsImage*, VipsImage** out) {
        return remapWith(base, out, [](VipsImage* in, VipsImage* centred, VipsImage** f) {
            // 1 / (1 + c y): rows further up are drawn from wider source rows.
            VipsImage *y = nullptr, *denominator = nullptr;
            // Uses band 1, the centred y. For a height H, the top row, y = -H / 2, gives 1.165 and
            // f ≈ 0.858, and the bottom row gives 0.835 and f ≈ 1.198.
            int r = vips_extract_band(centred, &y, 1, nullptr);
            if (r == 0)
                r = vips_linear1(y, &denominator, -0.33 / in->Ysize, 1, nullptr);
            if (r == 0)
                r = vips_math2_const1(denominator, f, VIPS_OPERATION_MATH2_POW, -1, nullptr);
            if (y)
                g_object_unref(y);
            if (denominator)
                g_object_unref(denominator);
            return r;
        });
    });
}

} // namespace

// Registered the same way as the effect rows, through registerAnchorRow, so benchrun::runsNow
// filters them too.
void registerVipsFilterRows()
{
    const std::pair<const char*, RowRun> rows[] = {
        {"vips/rank/min7x7", vipsRank},           {"vips/conv/line", vipsLineConv},
        {"vips/mapim/concentric", vipsConcentric}, {"vips/mapim/barrel", vipsBarrel},
        {"vips/mapim/perspective", vipsPerspective}};
    registerRows(rows);
}
