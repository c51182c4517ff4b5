// The GraphicsMagick side of the effect benchmarks.
#include "bench/effects/MagickEffects.h"
#include "libs/GCL/GParallel.h"

#include <benchmark/benchmark.h>
#include <magick/api.h>

#include <thread>

namespace {

VipsPicture g_picture;

// The picture as a GraphicsMagick image (bytes B, G, R, A as our pixels lie in memory).
Image* imageOf(const VipsPicture& p, ExceptionInfo* exception)
{
    return ConstituteImage(static_cast<unsigned long>(p.width), static_cast<unsigned long>(p.height), "BGRA",
                           CharPixel, p.pixels, exception);
}

void useThreads(const benchmark::State& state)
{
    const long n = state.range(0) > 0 ? long(state.range(0)) : long(GParallel::processorCount());
    SetMagickResourceLimit(ThreadsResource, n);
}

// Runs the body with the picture as an image, at the state's thread count. The image is made once
// for every row (the operations only read it): making it again for each repetition cost about a
// second of the run each time.
template <typename Body>
void withSource(benchmark::State& state, Body&& body)
{
    useThreads(state);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    static Image* source = imageOf(g_picture, &exception);
    if (source)
        body(source, &exception);
    else
        state.SkipWithError("ConstituteImage failed");
    DestroyExceptionInfo(&exception);
}

// An operation that answers a new image: timed whole, the new image freed after each run.
template <typename Op>
void magickNew(benchmark::State& state, Op&& op)
{
    withSource(state, [&](Image* source, ExceptionInfo* exception) {
        for (auto _ : state) {
            Image* out = op(source, exception);
            if (!out) {
                state.SkipWithError("operation failed");
                break;
            }
            benchmark::DoNotOptimize(out);
            state.PauseTiming();
            DestroyImage(out);
            state.ResumeTiming();
        }
    });
}

// An operation that works in place: each run gets a fresh copy, made outside the timing.
template <typename Op>
void magickInPlace(benchmark::State& state, Op&& op)
{
    withSource(state, [&](Image* source, ExceptionInfo* exception) {
        for (auto _ : state) {
            state.PauseTiming();
            Image* work = CloneImage(source, 0, 0, 1, exception);
            state.ResumeTiming();
            const bool done = work && op(work);
            benchmark::DoNotOptimize(work);
            state.PauseTiming();
            if (work)
                DestroyImage(work);
            state.ResumeTiming();
            if (!done) {
                state.SkipWithError("operation failed");
                break;
            }
        }
    });
}

void uniformNoise(benchmark::State& state)
{
    magickNew(state, [](Image* source, ExceptionInfo* exception) { return AddNoiseImage(source, UniformNoise, exception); });
}

void gamma(benchmark::State& state)
{
    magickInPlace(state, [](Image* image) { return GammaImage(image, "2.8,1.4,0.7") != MagickFail; });
}

void level(benchmark::State& state)
{
    magickInPlace(state, [](Image* image) { return LevelImage(image, "10,1.2,240") != MagickFail; });
}

void modulate(benchmark::State& state)
{
    magickInPlace(state, [](Image* image) { return ModulateImage(image, "90,120,160") != MagickFail; });
}

// The stylize and distortion anchors at the strengths of our rows: a 3 x 3 relief, a light from
// 135 degrees, a wave of 5 % of the width, a quarter turn and an implosion of a half.
void emboss(benchmark::State& state)
{
    magickNew(state, [](Image* i, ExceptionInfo* e) { return EmbossImage(i, 1, 0.5, e); });
}

void shade(benchmark::State& state)
{
    magickNew(state, [](Image* i, ExceptionInfo* e) { return ShadeImage(i, 0, 135, 30, e); });
}

void wave(benchmark::State& state)
{
    magickNew(state, [](Image* i, ExceptionInfo* e) { return WaveImage(i, 20, 300, e); });
}

void swirl(benchmark::State& state)
{
    magickNew(state, [](Image* i, ExceptionInfo* e) { return SwirlImage(i, 90, e); });
}

void implode(benchmark::State& state)
{
    magickNew(state, [](Image* i, ExceptionInfo* e) { return ImplodeImage(i, 0.5, e); });
}

} // namespace

bool startMagickEffects(const char* argv0)
{
    InitializeMagick(argv0);
    return true;
}

void stopMagickEffects()
{
    // GraphicsMagick itself stays up to the end of the process: libvips may load the same library
    // for its own loaders and still release memory through it when it shuts down.
}

void registerMagickEffectRows(VipsPicture picture)
{
    g_picture = picture;
    const std::pair<const char*, void (*)(benchmark::State&)> rows[] = {
        {"gm/addNoise/uniform", uniformNoise}, {"gm/gamma", gamma}, {"gm/level", level}, {"gm/modulate", modulate},
        {"gm/emboss", emboss}, {"gm/shade", shade}, {"gm/wave", wave}, {"gm/swirl", swirl}, {"gm/implode", implode}};
    for (const auto& [name, run] : rows)
        registerAnchorRow(name, run);
}
