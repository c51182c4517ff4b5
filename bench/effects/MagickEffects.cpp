// The GraphicsMagick side of the effect benchmarks.
#include "bench/effects/MagickEffects.h"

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
    const long n = state.range(0) > 0 ? long(state.range(0)) : long(std::thread::hardware_concurrency());
    SetMagickResourceLimit(ThreadsResource, n);
}

// Runs the body with the picture as an image, at the state's thread count.
template <typename Body>
void withSource(benchmark::State& state, Body&& body)
{
    useThreads(state);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    if (Image* source = imageOf(g_picture, &exception)) {
        body(source, &exception);
        DestroyImage(source);
    } else {
        state.SkipWithError("ConstituteImage failed");
    }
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

} // namespace

bool startMagickEffects(const char* argv0)
{
    InitializeMagick(argv0);
    return true;
}

void stopMagickEffects()
{
    DestroyMagick();
}

void registerMagickEffectRows(VipsPicture picture)
{
    g_picture = picture;
    const std::pair<const char*, void (*)(benchmark::State&)> rows[] = {
        {"gm/addNoise/uniform", uniformNoise}, {"gm/gamma", gamma}, {"gm/level", level}, {"gm/modulate", modulate}};
    for (const auto& [name, run] : rows)
        registerAnchorRow(name, run);
}
