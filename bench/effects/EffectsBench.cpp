// Benchmarks of the effect loops on a 6000 x 4000 picture (24 megapixels), with libvips and
// GraphicsMagick on the same memory image doing the same work, each at one thread and at all;
// prints the medians side by side and their ratio. Later effects add their rows to kRows and kPairs.
#include "bench/support/BenchRun.h"
#include "bench/support/PhotoContent.h"
#include "bench/support/RecordingReporter.h"
#include "tests/support/BuildPaths.h"
#include "effects/blur/FxConvolution.h"
#include "effects/colour/FxAddNoise.h"
#include "effects/colour/FxBrightContrast.h"
#include "effects/colour/FxChannelSwaps.h"
#include "effects/colour/FxChromAbber.h"
#include "effects/colour/FxColorBalance.h"
#include "effects/colour/FxColorGradient.h"
#include "effects/colour/FxColorize.h"
#include "effects/colour/FxGamma.h"
#include "effects/colour/FxHSB.h"
#include "effects/colour/FxLevelBalance.h"
#include "effects/colour/FxNegative.h"
#include "effects/colour/FxPosterize.h"
#include "effects/colour/FxRGB.h"
#include "effects/colour/FxThreshold.h"
#include "effects/colour/FxToneCurve.h"
#include "effects/framework/PointRunPath.h"
#include "effects/framework/PointTables.h"
#include "effects/plugins/PluginHost.h"
#include "model/picture/Layer.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/win32/QtApplication.h"

#include "libs/GCL/GParallel.h"

#include "bench/effects/FilterRows.h"
#include "bench/effects/MagickEffects.h"
#include "bench/effects/PaintingRows.h"
#include "bench/effects/VipsEffects.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;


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

PM::Effect* makeGamma()
{
    auto* fx = new FxGamma;
    fx->red = 2.8f;
    fx->green = 1.4f;
    fx->blue = 0.7f;
    return fx;
}

PM::Effect* makeRgb()
{
    auto* fx = new FxRGB;
    fx->setPreset(0);
    return fx;
}

PM::Effect* makeLevels()
{
    auto* fx = new FxLevelBalance;
    fx->inLow = {10, 20, 30, 5};
    fx->inHigh = {240, 230, 220, 250};
    fx->gamma = {1.2, 0.9, 1.1, 1.5};
    return fx;
}

// Per pixel in single precision through the colour model and back.
PM::Effect* makeHsb()
{
    auto* fx = new FxHSB;
    fx->hue = 107;
    fx->saturation = 20;
    fx->brightness = -10;
    return fx;
}

PM::Effect* makeCurves()
{
    auto* fx = new FxToneCurve;
    fx->channel(0).points = {GPoint(0, 10), GPoint(90, 120), GPoint(255, 250)};
    fx->channel(0).rebuild(CurveSpline);
    fx->channel(1).setWhitePoint(230);
    return fx;
}

// Without KeepLum: three table look-ups.
PM::Effect* makeColourBalance()
{
    auto* fx = new FxColorBalance;
    fx->lowBlue = -30;
    fx->medRed = 40;
    fx->highGreen = 20;
    return fx;
}

PM::Effect* makeThreshold()
{
    auto* fx = new FxThreshold;
    fx->threshold = 140;
    return fx;
}

PM::Effect* makePosterize()
{
    auto* fx = new FxPosterize;
    fx->levels = 5;
    return fx;
}

PM::Effect* makeColorize()
{
    return new FxColorize;
}

PM::Effect* makeGradientByBrightness()
{
    auto* fx = new FxColorGradient;
    fx->reverse = true;
    return fx;
}

PM::Effect* makeGradientByChannel()
{
    auto* fx = new FxColorGradient;
    fx->mode = FxColorGradient::Green;
    return fx;
}

PM::Effect* makeAberration()
{
    auto* fx = new FxChromAbber;
    fx->value = -100;
    return fx;
}

// Uniform noise on every pixel, as GraphicsMagick's.
PM::Effect* makeNoise()
{
    auto* fx = new FxAddNoise;
    fx->amount = 100;
    fx->density = 100;
    return fx;
}

// The effects timed whole, beside their anchors, and as preview frames.
struct EffectRow {
    const char* name;
    PM::Effect* (*make)();
};
const EffectRow kEffectRows[] = {
    {"gamma", makeGamma},
    {"rgb", makeRgb},
    {"levels", makeLevels},
    {"hsb", makeHsb},
    {"curves", makeCurves},
    {"colourBalance", makeColourBalance},
    {"threshold", makeThreshold},
    {"posterize", makePosterize},
    {"colorize", makeColorize},
    {"gradientMap/brightness", makeGradientByBrightness},
    {"gradientMap/channel", makeGradientByChannel},
    {"chromAbber", makeAberration},
    {"addNoise", makeNoise},
};

void copyPixels(benchmark::State& state)
{
    const PixMapARGB32& source = picture(false);
    PixMapARGB32 target(source);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), size_t(kWidth) * size_t(kHeight) * 4);
        benchmark::DoNotOptimize(target.data());
    }
}

// The invert sample plug-in through the host on the whole picture: the conversion into the
// host's buffers, the plug-in's loop and the store back, band by band.
void pluginInvert(benchmark::State& state)
{
    void* module = dlopen(pmtest::binPath("/plugins/invert.8bf").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto entry = module ? reinterpret_cast<FilterEntry>(dlsym(module, "InvertMain")) : nullptr;
    if (!entry) {
        state.SkipWithError("the invert sample plug-in is not built");
        return;
    }
    const PixMapARGB32& source = picture(false);
    PixMapARGB32 target(source);
    PluginRunRecord run;
    run.source = &source;
    run.target = &target;
    run.width = kWidth;
    run.height = kHeight;
    run.entryPoint = entry;
    for (auto& info : run.filterCaseInfo)
        info[0] = info[1] = 1;
    for (auto _ : state) {
        if (!pluginhost::runFilterPlugin(run))
            state.SkipWithError("the run failed");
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

// A preview frame of 1000 x 700 as the preview box renders it, one apply per row, against one
// apply of the whole frame; both on one thread, so that their ratio is what the calls per row
// cost, not what a pool adds to the whole apply alone.
void previewRows(benchmark::State& state, const std::function<PM::Effect*()>& make)
{
    std::unique_ptr<PM::Effect> fx(make());
    fx->disableProgress();
    PixMapARGB32 source(GSize(1000, 700)), target(GSize(1000, 700));
    source.copyRect(picture(false), GRect(0, 0, 1000, 700), GPoint(0, 0));
    useThreads(state);
    for (auto _ : state) {
        for (int y = 0; y < 700; ++y)
            fx->apply(GRect(0, y, 1000, y + 1), target, source, nullptr);
        benchmark::DoNotOptimize(target.data());
    }
}

void previewFrame(benchmark::State& state, const std::function<PM::Effect*()>& make)
{
    std::unique_ptr<PM::Effect> fx(make());
    fx->disableProgress();
    PixMapARGB32 source(GSize(1000, 700)), target(GSize(1000, 700));
    source.copyRect(picture(false), GRect(0, 0, 1000, 700), GPoint(0, 0));
    useThreads(state);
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
    {"ours/levels", "vips/maplut"},           {"ours/curves", "vips/maplut"},
    {"ours/colourBalance", "vips/maplut"},    {"ours/threshold", "vips/maplut"},
    {"ours/posterize", "vips/maplut"},        {"ours/colorize", "vips/maplut"},
    {"ours/gradientMap/brightness", "vips/maplut"}, {"ours/gradientMap/channel", "vips/maplut"},
    {"ours/hsb", "vips/sRGB2HSV+linear+HSV2sRGB"}, {"ours/chromAbber", "vips/affine3/bilinear"},
    {"ours/addNoise", "gm/addNoise/uniform"}, {"ours/gamma", "gm/gamma"},
    {"ours/levels", "gm/level"},              {"ours/hsb", "gm/modulate"},
    {"ours/composeEffect/6000x4000", "vips/composite2/over"},
    {"ours/dentBump", "gm/implode"},      {"ours/twirl", "gm/swirl"},
    {"ours/concentricWaves", "vips/mapim/concentric"},
    {"ours/evenWaves", "gm/wave"},        {"ours/findEdges", "vips/rank/min7x7"},
    {"ours/relief", "vips/conv/line"},        {"ours/bumpMap", "gm/shade"},
    {"ours/emboss", "gm/emboss"},         {"ours/perspective", "vips/mapim/perspective"},
    {"ours/barrel", "vips/mapim/barrel"},
    {"ours/userFilter/5x5", "vips/conv/5x5"},
};
// Our rows against each other: the first is to be no slower than the second times the factor.
struct Bound {
    std::string row;
    std::string reference;
    double factor;
};
std::vector<Bound> bounds = {
    {"ours/brightContrast", "ours/memcpy", 2.0},
    {"ours/negative", "ours/memcpy", 2.0},
    {"ours/channelSwap", "ours/memcpy", 2.0},
    {"ours/gamma", "ours/memcpy", 2.0},
    {"ours/rgb", "ours/memcpy", 2.0},
    {"ours/levels", "ours/memcpy", 2.0},
    {"ours/curves", "ours/memcpy", 2.0},
    {"ours/colourBalance", "ours/memcpy", 2.0},
    {"ours/threshold", "ours/memcpy", 2.0},
    {"ours/posterize", "ours/memcpy", 2.0},
    {"ours/colorize", "ours/memcpy", 2.0},
    {"ours/gradientMap/brightness", "ours/memcpy", 2.0},
    {"ours/gradientMap/channel", "ours/memcpy", 2.0},
    {"ours/preview/1000x700/rows", "ours/preview/1000x700/frame", 1.3},
    {"ours/mosaic", "ours/memcpy", 2.0},
    {"ours/hsb", "ours/memcpy", 5.0},
    {"ours/addNoise", "ours/memcpy", 5.0},
    // Emboss lights every pixel in extended precision: what that costs shows beside the peer's
    // emboss of the same picture.
    {"ours/emboss", "gm/emboss", 1.0},
};
// A row's name without "ours/"; a peer's row keeps its prefix.
const char* ownName(const std::string& row)
{
    return row.compare(0, 5, "ours/") == 0 ? row.c_str() + 5 : row.c_str();
}

// Filled by the filter rows: each filter's row calls against its whole preview frame.
std::vector<Bound> g_rowBounds;

void registerAll()
{
    auto rows = [](benchmark::internal::Benchmark* b) { benchrun::threadRows(b); };
    rows(benchmark::RegisterBenchmark("ours/brightContrast", brightContrast));
    rows(benchmark::RegisterBenchmark("ours/negative", negative));
    rows(benchmark::RegisterBenchmark("ours/channelSwap", channelSwap));
    for (const EffectRow& e : kEffectRows) {
        const std::string name = std::string("ours/") + e.name;
        rows(benchmark::RegisterBenchmark(name.c_str(), [e](benchmark::State& s) { applyWhole(s, e.make()); }));
        // Each effect's preview rows against its frame: in the sweep only.
        if (!benchrun::sweep())
            continue;
        const std::string rowsName = "ours/preview/" + std::string(e.name) + "/rows";
        const std::string frameName = "ours/preview/" + std::string(e.name) + "/frame";
        benchrun::oneThreadRows(benchmark::RegisterBenchmark(rowsName.c_str(), previewRows, e.make));
        benchrun::oneThreadRows(benchmark::RegisterBenchmark(frameName.c_str(), previewFrame, e.make));
        bounds.push_back({rowsName, frameName, 1.3});
    }
    rows(benchmark::RegisterBenchmark("ours/memcpy", copyPixels));
    rows(benchmark::RegisterBenchmark("ours/plugin/invert", pluginInvert));
    bounds.push_back({"ours/plugin/invert", "ours/memcpy", 4.0});
    rows(benchmark::RegisterBenchmark("ours/composeEffect/6000x4000", composeWhole));
    rows(benchmark::RegisterBenchmark("ours/userFilter/5x5", userFilter5x5));
    rows(benchmark::RegisterBenchmark("ours/composeEffect/1920x1080", composeScreen));
    const std::function<PM::Effect*()> brightContrastPreset = [] { return presetBrightContrast().release(); };
    benchrun::oneThreadRows(
        benchmark::RegisterBenchmark("ours/preview/1000x700/rows", previewRows, brightContrastPreset));
    benchrun::oneThreadRows(
        benchmark::RegisterBenchmark("ours/preview/1000x700/frame", previewFrame, brightContrastPreset));
    uint8_t table[256];
    const auto contrast = FxBrightContrast::contrastTable(12, 7);
    const auto gamma = FxBrightContrast::gammaTable(1.83f);
    for (size_t i = 0; i < 256; ++i)
        table[i] = uint8_t(gamma[size_t(contrast[i])]);
    registerVipsEffectRows(VipsPicture{picture(false).data(), kWidth, kHeight},
                           VipsPicture{picture(true).data(), kWidth, kHeight}, table);
    for (const auto& [rowCalls, frame] : registerFilterRows(picture(false)))
        g_rowBounds.push_back({rowCalls, frame, 1.3});
    registerVipsFilterRows();
    registerMagickEffectRows(VipsPicture{picture(false).data(), kWidth, kHeight});
    registerPaintingRows();
}

// Picks the path named plain, avx2 or anything else (the widest) through choose and current,
// saying so when the processor lacks it.
template <class Path>
void choosePath(const char* name, const char* what, Path plain, Path avx2, Path widest, void (*choose)(Path),
                Path (*current)())
{
    const Path path = std::strcmp(name, "plain") == 0 ? plain : std::strcmp(name, "avx2") == 0 ? avx2 : widest;
    choose(path);
    if (current() != path)
        std::fprintf(stderr, "the processor lacks the %s %s\n", what, name);
}

// --point-runs=plain|avx2|avx512 runs hue/saturation/brightness and add noise on that build, and
// --point-tables=plain|avx2|vbmi the byte-table and brightness-table effects on that loop (one the
// processor has), to measure a narrower build on a wider processor.
void takePathFlags(int& argc, char** argv)
{
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], "--point-runs=", 13) == 0)
            choosePath(argv[i] + 13, "point-run build", PointRunPath::Plain, PointRunPath::Avx2, PointRunPath::Avx512,
                       &setPointRunPath, &pointRunPath);
        else if (i > 0 && std::strncmp(argv[i], "--point-tables=", 15) == 0)
            choosePath(argv[i] + 15, "point-table loop", PointTablePath::Plain, PointTablePath::Avx2,
                       PointTablePath::Avx512Vbmi, &setPointTablePath, &pointTablePath);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[kept] = nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!startQtApplication() || !startVipsEffects(argv[0]) || !startMagickEffects(argv[0]))
        return 2;
    benchrun::takeSweepFlag(argc, argv);
    takePathFlags(argc, argv);
    // Peers' rows of many seconds beside rows of ours several times faster, and our filters without
    // a bound: the sweep measures them.
    benchrun::sweepOnlyRows() = {"vips/linear",    "gm/gamma",         "gm/level",       "gm/modulate",
                                 "gm/wave",        "gm/swirl",         "gm/implode",     "vips/rank/min7x7",
                                 "ours/dentBump",  "ours/twirl",       "ours/evenWaves", "ours/findEdges",
                                 "ours/highlight", "gm/addNoise/uniform"};
    registerAll();
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians of %d repetitions, cv = standard deviation / mean; ratio = anchor / ours (1 or more:\n"
                "we are at least as fast).\n",
                benchrun::sweep() ? 5 : 3);
    std::printf("%-30s %-32s %-8s %14s %14s %7s\n", "ours", "anchor", "threads", "ours ms (cv)", "anchor ms (cv)",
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
            std::printf("%-30s %-32s %-8s %14s %14s %7.2f\n", ours + 5, theirs, threads[8] == '1' ? "1" : "all",
                        oursText, theirsText, b->median / a->median);
        }
    std::printf("\nBounds of our rows, against ours or a peer's at the same threads: ratio = row / reference (at most\n"
                "the bound).\n");
    bounds.insert(bounds.end(), g_rowBounds.begin(), g_rowBounds.end());
    for (const Bound& b : bounds)
        for (const char* threads : {"threads:1", "threads:0"}) {
            const auto* a = reporter.find(b.row, threads);
            const auto* r = reporter.find(b.reference, threads);
            if (!a || !r)
                continue;
            std::printf("%-38s %-38s %-4s %8.2f (bound %.1f)\n", ownName(b.row), ownName(b.reference),
                        threads[8] == '1' ? "1" : "all", a->median / r->median, b.factor);
        }
    if (const auto* s = reporter.find("ours/composeEffect/1920x1080", "threads:0"))
        std::printf("\nRe-composing 1920 x 1080: %.2f ms (bound 8 ms)\n", s->median);
    benchmark::Shutdown();
    stopMagickEffects();
    stopVipsEffects();
    return 0;
}
