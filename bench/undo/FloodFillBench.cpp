// The flood fill on a 4000 x 3000 background: the region search beside libvips' draw_flood from the
// same seed over the same region, and the whole click (backup, paint through the paint effect, undo
// step).
#include "bench/support/BenchRun.h"
#include "bench/undo/VipsFlood.h"

#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/MagicWandParams.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr uint32_t kInside = 0xFF608040u;
constexpr uint32_t kBorder = 0xFF102030u;

// A grey-green field with a 3-pixel border round most of it: the region inside is one colour,
// bounded by another.
std::unique_ptr<PixMapARGB32> field()
{
    auto map = std::make_unique<PixMapARGB32>(GSize(kWidth, kHeight));
    map->fill(kBorder);
    map->fillRect(GRect(3, 3, kWidth - 3, kHeight - 3), kInside);
    return map;
}

// The layer fills for the paint effect itself: the effect only has to be there.
class PaintStandIn : public PM::Effect {
public:
    void storeParams(GParamSet&) const override {}
    void loadParams(const GParamSet&) override {}
    void resetParams() override {}
    void paramsChanged() override {}
    EffectId effectId() const override { return EffectId(36); }
    int16_t groupCode() const override { return 1000; }
    GString displayName() const override { return "Paint"; }
    bool apply(const GRect&, PixMapARGB32&, const PixMapARGB32&, const PixChannel*) override { return true; }
};

struct PaintOnly : PM::EffectHooks {
    PM::Effect* createEffect(int id, int) override { return id == 36 ? new PaintStandIn : nullptr; }
    bool hasEffectSession() const override { return false; }
};

void BM_FloodRegionSearch(benchmark::State& state)
{
    const std::unique_ptr<PixMapARGB32> map = field();
    Selection selection(GSize(kWidth, kHeight));
    const FloodFillSettings exact;
    for (auto _ : state) {
        if (!selection.selectFloodFill(SelNew, *map, GPoint(kWidth / 2, kHeight / 2), exact)) {
            state.SkipWithError("no work buffers");
            break;
        }
        benchmark::DoNotOptimize(selection.bounds());
    }
}

void BM_VipsDrawFlood(benchmark::State& state)
{
    const std::unique_ptr<PixMapARGB32> map = field();
    // The same bytes as ours (B, G, R, A in memory); the region flips to another colour and back.
    const unsigned char other[4] = {0x11, 0x22, 0x33, 0xFF};
    const unsigned char back[4] = {0x40, 0x80, 0x60, 0xFF};
    runVipsDrawFlood(&state, map->data(), kWidth, kHeight, kWidth / 2, kHeight / 2, other, back);
}

void BM_FloodFillClickWithUndo(benchmark::State& state)
{
    PaintOnly hooks;
    PM::setEffectHooks(&hooks);
    PM::paintSourceHooks().paintColor = [] {
        GColor c;
        c.setARGB(0xFFC00000u);
        return c;
    };
    PM::Picture picture(GSize(kWidth, kHeight));
    picture.background()->pixMap(false)->assignPixels(*field());
    if (!picture.startDefaultSession())
        state.SkipWithError("no session");
    UndoOptions options;
    options.limitSteps = true;
    options.maxSteps = 1; // one step kept: the backups of earlier clicks go
    (void)picture.setUndoOptions(options);
    const MagicWandParams exact;
    for (auto _ : state) {
        if (!picture.floodFill(true, GPoint(kWidth / 2, kHeight / 2), exact, 0, 0)) {
            state.SkipWithError("the fill failed");
            break;
        }
        state.PauseTiming();
        (void)picture.undo(); // the next click floods the same region again
        state.ResumeTiming();
    }
    PM::paintSourceHooks().paintColor = nullptr;
    PM::setEffectHooks(nullptr);
}

} // namespace

BENCHMARK(BM_FloodRegionSearch)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_VipsDrawFlood)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_FloodFillClickWithUndo)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
