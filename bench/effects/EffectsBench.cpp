// Benchmarks of the effect loops on a 6000 x 4000 picture (24 megapixels), with libvips on the same
// memory image doing the same work, each at one thread and at all; prints the medians side by side
// and their ratio. Later effects add their rows to kRows and kPairs.
#include "effects/blur/FxConvolution.h"
#include "effects/colour/FxBrightContrast.h"
#include "effects/colour/FxChannelSwaps.h"
#include "effects/colour/FxGamma.h"
#include "effects/colour/FxHSB.h"
#include "effects/colour/FxLevelBalance.h"
#include "effects/colour/FxNegative.h"
#include "effects/colour/FxRGB.h"
#include "model/picture/Layer.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/win32/QtApplication.h"

#include "libs/GCL/GParallel.h"

#include "bench/effects/VipsEffects.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Photo-like content: smooth gradients with a little noise; alpha varying where asked.
void paint(PixMapARGB32& map, uint32_t seed, bool varyAlpha)
{
    uint32_t state = seed;
    for (int y = 0; y < map.height(); ++y) {
        uint32_t* row = map.row(y);
        for (int x = 0; x < map.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            const uint32_t noise = (state >> 24) & 15;
            const uint32_t r = (uint32_t(x) * 255 / uint32_t(map.width()) + noise) & 0xFF;
            const uint32_t g = (uint32_t(y) * 255 / uint32_t(map.height()) + noise) & 0xFF;
            const uint32_t b = (uint32_t(x + y) / 28 + noise) & 0xFF;
            const uint32_t a = varyAlpha ? 128 + ((uint32_t(x) / 16) & 127) : 255;
            row[x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
}

const PixMapARGB32& picture(bool overlay)
{
    static PixMapARGB32* base = nullptr;
    static PixMapARGB32* over = nullptr;
    PixMapARGB32*& map = overlay ? over : base;
    if (!map) {
        map = new PixMapARGB32(GSize(kWidth, kHeight));
        paint(*map, overlay ? 2 : 1, overlay);
    }
    return *map;
}

void useThreads(const benchmark::State& state)
{
    GParallel::setThreadCount(int(state.range(0)));
}

// One whole-picture apply per iteration into a map made before the loop.
void applyWhole(benchmark::State& state, PM::Effect* effect)
{
    useThreads(state);
    std::unique_ptr<PM::Effect> owned(effect);
    const PixMapARGB32& source = picture(false);
    PixMapARGB32 target(source);
    for (auto _ : state) {
        owned->apply(GRect(0, 0, kWidth, kHeight), target, source, nullptr);
        owned->endProgress();
        benchmark::DoNotOptimize(target.data());
    }
}

std::unique_ptr<FxBrightContrast> presetBrightContrast()
{
    auto fx = std::make_unique<FxBrightContrast>();
    fx->setPreset(0);
    return fx;
}

void brightContrast(benchmark::State& state)
{
    applyWhole(state, presetBrightContrast().release());
}

void negative(benchmark::State& state)
{
    applyWhole(state, new FxNegative);
}

void channelSwap(benchmark::State& state)
{
    applyWhole(state, new FxChannelRGB2GBR);
}

void gammaChannels(benchmark::State& state)
{
    auto* fx = new FxGamma;
    fx->red = 2.8f;
    fx->green = 1.4f;
    fx->blue = 0.7f;
    applyWhole(state, fx);
}

void rgbOffsets(benchmark::State& state)
{
    auto* fx = new FxRGB;
    fx->setPreset(0);
    applyWhole(state, fx);
}

void levels(benchmark::State& state)
{
    auto* fx = new FxLevelBalance;
    fx->inLow = {10, 20, 30, 5};
    fx->inHigh = {240, 230, 220, 250};
    fx->gamma = {1.2, 0.9, 1.1, 1.5};
    applyWhole(state, fx);
}

// Per pixel in single precision through the colour model and back.
void hueSaturationBrightness(benchmark::State& state)
{
    auto* fx = new FxHSB;
    fx->hue = 107;
    fx->saturation = 20;
    fx->brightness = -10;
    applyWhole(state, fx);
}

void copyPixels(benchmark::State& state)
{
    const PixMapARGB32& source = picture(false);
    PixMapARGB32 target(source);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), size_t(kWidth) * size_t(kHeight) * 4);
        benchmark::DoNotOptimize(target.data());
    }
}

// The layer's composition of an effect result over its pre-effect pixels at 50 % transparency:
// what every render and every transparency change of an effect session costs.
void composeEffect(benchmark::State& state, int width, int height)
{
    useThreads(state);
    PM::Object layer(GPoint(0, 0), GSize(width, height), nullptr);
    layer.pixMap(false)->copyRect(picture(false), GRect(0, 0, width, height), GPoint(0, 0));
    if (!layer.attachEffect(new FxNegative, false)) {
        state.SkipWithError("attach failed");
        return;
    }
    layer.renderEffectAll();
    (void)layer.setFxMixTransparency(50);
    for (auto _ : state) {
        layer.composeEffect(GRect(0, 0, width, height), nullptr);
        benchmark::DoNotOptimize(layer.pixMap(false)->data());
    }
}

void composeWhole(benchmark::State& state)
{
    composeEffect(state, kWidth, kHeight);
}

void userFilter5x5(benchmark::State& state)
{
    auto* fx = new FxConvolution;
    std::copy(std::begin(kUserKernel5x5), std::end(kUserKernel5x5), fx->kernel);
    fx->divisor = kUserKernelDivisor;
    applyWhole(state, fx);
}

void composeScreen(benchmark::State& state)
{
    composeEffect(state, 1920, 1080);
}

// A preview frame of 1000 x 700 as the preview box renders it: one apply per row.
void previewRows(benchmark::State& state)
{
    auto fx = presetBrightContrast();
    fx->disableProgress();
    PixMapARGB32 source(GSize(1000, 700)), target(GSize(1000, 700));
    source.copyRect(picture(false), GRect(0, 0, 1000, 700), GPoint(0, 0));
    for (auto _ : state) {
        for (int y = 0; y < 700; ++y)
            fx->apply(GRect(0, y, 1000, y + 1), target, source, nullptr);
        benchmark::DoNotOptimize(target.data());
    }
}

void previewFrame(benchmark::State& state)
{
    auto fx = presetBrightContrast();
    fx->disableProgress();
    PixMapARGB32 source(GSize(1000, 700)), target(GSize(1000, 700));
    source.copyRect(picture(false), GRect(0, 0, 1000, 700), GPoint(0, 0));
    for (auto _ : state) {
        fx->apply(GRect(0, 0, 1000, 700), target, source, nullptr);
        benchmark::DoNotOptimize(target.data());
    }
}

// Our row beside the libvips row that does the same work.
const std::pair<const char*, const char*> kPairs[] = {
    {"ours/brightContrast", "vips/linear"},   {"ours/brightContrast", "vips/maplut"},
    {"ours/negative", "vips/maplut"},         {"ours/channelSwap", "vips/maplut"},
    {"ours/gamma", "vips/maplut"},            {"ours/rgb", "vips/maplut"},
    {"ours/levels", "vips/maplut"},
    {"ours/composeEffect/6000x4000", "vips/composite2/over"},
    {"ours/userFilter/5x5", "vips/conv/5x5"},
};
// Our rows against each other: the first is to be no slower than the second times the factor.
struct Bound {
    const char* row;
    const char* reference;
    double factor;
};
const Bound kBounds[] = {
    {"ours/brightContrast", "ours/memcpy", 2.0},
    {"ours/negative", "ours/memcpy", 2.0},
    {"ours/channelSwap", "ours/memcpy", 2.0},
    {"ours/gamma", "ours/memcpy", 2.0},
    {"ours/rgb", "ours/memcpy", 2.0},
    {"ours/levels", "ours/memcpy", 2.0},
    {"ours/preview/1000x700/rows", "ours/preview/1000x700/frame", 1.3},
};

void registerAll()
{
    auto rows = [](benchmark::internal::Benchmark* b) {
        b->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);
    };
    rows(benchmark::RegisterBenchmark("ours/brightContrast", brightContrast));
    rows(benchmark::RegisterBenchmark("ours/negative", negative));
    rows(benchmark::RegisterBenchmark("ours/channelSwap", channelSwap));
    rows(benchmark::RegisterBenchmark("ours/gamma", gammaChannels));
    rows(benchmark::RegisterBenchmark("ours/rgb", rgbOffsets));
    rows(benchmark::RegisterBenchmark("ours/levels", levels));
    rows(benchmark::RegisterBenchmark("ours/hsb", hueSaturationBrightness));
    rows(benchmark::RegisterBenchmark("ours/memcpy", copyPixels));
    rows(benchmark::RegisterBenchmark("ours/composeEffect/6000x4000", composeWhole));
    rows(benchmark::RegisterBenchmark("ours/userFilter/5x5", userFilter5x5));
    rows(benchmark::RegisterBenchmark("ours/composeEffect/1920x1080", composeScreen));
    rows(benchmark::RegisterBenchmark("ours/preview/1000x700/rows", previewRows));
    rows(benchmark::RegisterBenchmark("ours/preview/1000x700/frame", previewFrame));
    uint8_t table[256];
    const auto contrast = FxBrightContrast::contrastTable(12, 7);
    const auto gamma = FxBrightContrast::gammaTable(1.83f);
    for (size_t i = 0; i < 256; ++i)
        table[i] = uint8_t(gamma[size_t(contrast[i])]);
    registerVipsEffectRows(VipsPicture{picture(false).data(), kWidth, kHeight},
                           VipsPicture{picture(true).data(), kWidth, kHeight}, table);
}

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double median = NAN, cv = NAN;
    };
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.error_occurred)
                continue;
            Figure& f = figures[run.run_name.function_name + "/" + run.run_name.args];
            if (run.aggregate_name == "median")
                f.median = run.GetAdjustedRealTime();
            else if (run.aggregate_name == "cv")
                f.cv = run.real_accumulated_time; // a ratio, not a time
        }
    }
    const Figure* find(const std::string& row, const char* threads) const
    {
        const auto it = figures.find(row + "/" + threads);
        return it == figures.end() ? nullptr : &it->second;
    }
    std::map<std::string, Figure> figures;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!startQtApplication() || !startVipsEffects(argv[0]))
        return 2;
    registerAll();
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians of 5 repetitions, cv = standard deviation / mean; ratio = libvips / ours (1 or more:\n"
                "we are at least as fast).\n");
    std::printf("%-30s %-22s %-8s %14s %14s %7s\n", "ours", "libvips", "threads", "ours ms (cv)", "vips ms (cv)",
                "ratio");
    for (const auto& [ours, theirs] : kPairs)
        for (const char* threads : {"threads:1", "threads:0"}) {
            const auto* a = reporter.find(ours, threads);
            const auto* b = reporter.find(theirs, threads);
            if (!a || !b)
                continue;
            char oursText[32], theirsText[32];
            std::snprintf(oursText, sizeof oursText, "%.1f (%.0f%%)", a->median, a->cv * 100);
            std::snprintf(theirsText, sizeof theirsText, "%.1f (%.0f%%)", b->median, b->cv * 100);
            std::printf("%-30s %-22s %-8s %14s %14s %7.2f\n", ours + 5, theirs + 5, threads[8] == '1' ? "1" : "all",
                        oursText, theirsText, b->median / a->median);
        }
    std::printf("\nBounds among our rows: ratio = row / reference (at most the bound).\n");
    for (const Bound& b : kBounds)
        for (const char* threads : {"threads:1", "threads:0"}) {
            const auto* a = reporter.find(b.row, threads);
            const auto* r = reporter.find(b.reference, threads);
            if (!a || !r)
                continue;
            std::printf("%-30s %-28s %-4s %8.2f (bound %.1f)\n", b.row + 5, b.reference + 5,
                        threads[8] == '1' ? "1" : "all", a->median / r->median, b.factor);
        }
    if (const auto* s = reporter.find("ours/composeEffect/1920x1080", "threads:0"))
        std::printf("\nRe-composing 1920 x 1080: %.2f ms (bound 8 ms)\n", s->median);
    benchmark::Shutdown();
    stopVipsEffects();
    return 0;
}
