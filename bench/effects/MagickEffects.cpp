// The GraphicsMagick side of the stylize and distortion benchmarks.
#include "bench/effects/MagickEffects.h"

#include <benchmark/benchmark.h>

#include <magick/api.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

VipsPicture g_picture;
Image* g_image = nullptr;

using MagickOp = std::function<Image*(const Image*, ExceptionInfo*)>;

// Runs the operation on every iteration and takes every pixel out into one buffer made before the
// loop, as ours write into a map made beforehand.
void magickRun(benchmark::State& state, const MagickOp& op)
{
    const long threads = state.range(0) > 0 ? long(state.range(0)) : long(std::thread::hardware_concurrency());
    SetMagickResourceLimit(ThreadsResource, threads);
    std::vector<unsigned char> buffer(size_t(g_picture.width) * size_t(g_picture.height) * 4);
    for (auto _ : state) {
        ExceptionInfo exception;
        GetExceptionInfo(&exception);
        Image* out = op(g_image, &exception);
        if (!out) {
            state.SkipWithError("GraphicsMagick failed");
            DestroyExceptionInfo(&exception);
            break;
        }
        DispatchImage(out, 0, 0, out->columns, out->rows, "BGRA", CharPixel, buffer.data(), &exception);
        DestroyImage(out);
        DestroyExceptionInfo(&exception);
        benchmark::DoNotOptimize(buffer.data());
    }
}

} // namespace

bool startMagickEffects(const char* argv0)
{
    InitializeMagick(argv0);
    return true;
}

void stopMagickEffects()
{
    if (g_image)
        DestroyImage(g_image);
    g_image = nullptr;
    // GraphicsMagick itself stays up to the end of the process: libvips may load the same library
    // for its own loaders and still release memory through it when it shuts down.
}

void registerMagickEffectRows(VipsPicture picture)
{
    g_picture = picture;
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    g_image = ConstituteImage(static_cast<unsigned long>(picture.width), static_cast<unsigned long>(picture.height),
                              "BGRA", CharPixel, picture.pixels, &exception);
    DestroyExceptionInfo(&exception);
    if (!g_image)
        return;
    // The same strengths as our rows: a 3 x 3 relief, a light from 135 degrees, a wave of 5 % of the
    // width, a quarter turn and an implosion of a half.
    const std::pair<const char*, MagickOp> rows[] = {
        {"magick/emboss", [](const Image* i, ExceptionInfo* e) { return EmbossImage(i, 1, 0.5, e); }},
        {"magick/shade", [](const Image* i, ExceptionInfo* e) { return ShadeImage(i, 0, 135, 30, e); }},
        {"magick/wave", [](const Image* i, ExceptionInfo* e) { return WaveImage(i, 20, 300, e); }},
        {"magick/swirl", [](const Image* i, ExceptionInfo* e) { return SwirlImage(i, 90, e); }},
        {"magick/implode", [](const Image* i, ExceptionInfo* e) { return ImplodeImage(i, 0.5, e); }},
    };
    for (const auto& [name, op] : rows)
        benchmark::RegisterBenchmark(name, [op](benchmark::State& s) { magickRun(s, op); })
            ->ArgName("threads")
            ->Arg(1)
            ->Arg(0)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(5)
            ->DisplayAggregatesOnly(true);
}
