// Benchmarks of GCanvas: a full-HD blit of 32-bit pixels into a control's back buffer, against a
// plain copy of the same bytes; and the same blit stretched to twice the size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/support/BenchRun.h"
#include "libs/GUI/GCanvas.h"

#include "platform/vcl/Controls.h"

namespace {
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::vector<std::uint32_t> pixels()
{
    // 1920 × 1080 is 2,073,600 pixels, which is 8,294,400 bytes.
    std::vector<std::uint32_t> v(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = std::uint32_t(i * 2654435761u);
    return v;
}
} // namespace

static void BM_MemcpyFullHD(benchmark::State& state)
{
    const auto src = pixels();
    std::vector<std::uint32_t> dst(src.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * 4);
        benchmark::DoNotOptimize(dst.data());
        // ClobberMemory forces the copied bytes to count as written, so the memcpy is not elided.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(src.size()) * 4);
}
BENCHMARK(BM_MemcpyFullHD)->Apply(benchrun::repeatedRows);

static void BM_GCanvasBlitFullHD(benchmark::State& state)
{
    const auto src = pixels();
    TCustomControl control;
    // The control is sized to full HD, so the canvas taken from it has a back buffer as large as
    // the source.
    control.SetBounds(0, 0, kWidth, kHeight);
    GCanvas canvas(control.Canvas->Handle());
    const GRect all(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        // The source and destination rectangles are the same full-HD area, so no scaling is
        // involved and the result is comparable with the memcpy row.
        bool ok = canvas.drawPixels(all, all, src.data(), GSize(kWidth, kHeight));
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(src.size()) * 4);
}
BENCHMARK(BM_GCanvasBlitFullHD)->Apply(benchrun::repeatedRows);

static void BM_GCanvasStretchHalfToFullHD(benchmark::State& state)
{
    const auto src = pixels();
    TCustomControl control;
    control.SetBounds(0, 0, kWidth, kHeight);
    GCanvas canvas(control.Canvas->Handle());
    for (auto _ : state) {
        // One rectangle covers full HD and the other covers half of each side, so drawPixels must
        // scale; no byte count is set, so this row reports only time.
        bool ok = canvas.drawPixels(GRect(0, 0, kWidth, kHeight), GRect(0, 0, kWidth / 2, kHeight / 2), src.data(),
                                    GSize(kWidth, kHeight));
        benchmark::DoNotOptimize(ok);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GCanvasStretchHalfToFullHD)->Apply(benchrun::repeatedRows);
