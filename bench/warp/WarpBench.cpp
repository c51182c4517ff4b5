// The warp tool on a 6000 x 4000 layer shown fitted in a 1920 x 1080 preview (zoom 3.7, so the
// brush of size 50 has its largest radius, 100). BM_WarpDabAndRender is one dab of each kind of
// work ("Draw" along a path, "Grow", "Explode") with the re-render of the preview part it changed,
// against the 8 ms frame; BM_WarpUndoStep files the dab's rectangle in the undo file;
// BM_WarpApply renders the warped map at full size into the layer, beside BM_CopyLayer, a plain
// copy of the same pixels (what the render must at least move).
#include "dialogs/picture/WarpMesh.h"
#include "model/pixels/PixMapARGB32.h"

#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kPreviewWidth = 1920, kPreviewHeight = 1080;

struct Scene {
    Scene() : layer(GSize(kWidth, kHeight)), out(GSize(kWidth, kHeight)), preview(std::size_t(kPreviewWidth) * kPreviewHeight)
    {
        for (int y = 0; y < kHeight; ++y) {
            std::uint32_t* row = layer.row(y);
            for (int x = 0; x < kWidth; ++x)
                row[x] = 0xFF000000u | std::uint32_t((x * 7) & 255) << 16 | std::uint32_t((y * 3) & 255) << 8 |
                         std::uint32_t((x ^ y) & 255);
        }
        if (!mesh.create(kWidth, kHeight))
            std::abort();
        view.pw = kPreviewWidth;
        view.ph = kPreviewHeight;
        view.zoom = std::max(double(kWidth) / kPreviewWidth, double(kHeight) / kPreviewHeight);
        mesh.setRadius(50 * view.zoom);
        for (int i = 0; i < 768; ++i)
            gamma[i] = std::uint8_t(i & 255);
        (void)renderWarpPreview(mesh, &layer, view, nullptr, gamma, 0x777777, preview.data(), kPreviewWidth);
    }
    PixMapARGB32 layer, out;
    WarpMesh mesh;
    WarpView view;
    std::uint8_t gamma[768];
    std::vector<std::uint32_t> preview;
};

Scene& scene()
{
    static auto* s = new Scene;
    return *s;
}

void BM_WarpDabAndRender(benchmark::State& state)
{
    Scene& s = scene();
    s.mesh.mode = int(state.range(0));
    s.mesh.amount = 50;
    int step = 0;
    s.mesh.setLastDab(1000, 2000);
    for (auto _ : state) {
        const int x = 1000 + (step * 37) % 4000, y = 2000 + ((step * 53) % 400) - 200;
        ++step;
        const WarpRect changed = s.mesh.mode == WarpMesh::Draw ? s.mesh.stroke(x, y) : s.mesh.dab(x, y, false);
        benchmark::DoNotOptimize(
            renderWarpPreview(s.mesh, &s.layer, s.view, &changed, s.gamma, 0x777777, s.preview.data(), kPreviewWidth));
    }
    state.counters["radius"] = s.mesh.radius();
}
BENCHMARK(BM_WarpDabAndRender)->Arg(WarpMesh::Draw)->Arg(WarpMesh::Grow)->Arg(WarpMesh::Explode)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);

void BM_WarpUndoStep(benchmark::State& state)
{
    Scene& s = scene();
    s.mesh.mode = WarpMesh::Grow;
    int step = 0;
    for (auto _ : state) {
        const WarpRect changed = s.mesh.dab(500 + (step * 41) % 5000, 2000, false);
        ++step;
        s.mesh.recordStep(changed);
    }
    if (!s.mesh.streamGood())
        state.SkipWithError("the undo file failed");
}
BENCHMARK(BM_WarpUndoStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);

void BM_WarpApply(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state)
        s.mesh.render(s.layer, s.out, [](int) {});
}
BENCHMARK(BM_WarpApply)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);

void BM_CopyLayer(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        std::memcpy(s.out.data(), s.layer.data(), std::size_t(kWidth) * kHeight * 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyLayer)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);

} // namespace
int main(int argc, char** argv)
{
    return benchrun::runRows(argc, argv);
}
