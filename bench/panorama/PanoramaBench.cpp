// Merging four 3000 x 4000 pictures, each overlapping its left neighbour by 300 columns, into one
// panorama: ours on the calling thread beside libvips' merge on one thread.
#include "bench/panorama/VipsPanorama.h"

#include "model/picture/Panorama.h"

#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 4000;
// Every picture after the first shares 300 columns with its left neighbour.
constexpr int kOverlap = 300;
constexpr int kPictures = 4;

// Opaque pictures with a different smooth pattern each (libvips takes black as transparent, so
// no pixel is black).
std::vector<std::vector<uint32_t>>& pictures()
{
    // The pictures are built once and kept for the whole run: 4 pictures of 3000 x 4000 words,
    // 48,000,000 bytes each.
    static std::vector<std::vector<uint32_t>> all = [] {
        std::vector<std::vector<uint32_t>> made;
        for (int k = 0; k < kPictures; ++k) {
            std::vector<uint32_t> p(size_t(kWidth) * kHeight);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    p[size_t(y) * kWidth + x] = 0xFF000000u | (uint32_t((x + 40 * k) & 0x7F) + 1u) |
                                                uint32_t((y + x / 7) & 0xFF) << 8 | uint32_t(60 * k + 20) << 16;
            made.push_back(std::move(p));
        }
        return made;
    }();
    return all;
}

void oursMerge(benchmark::State& state)
{
    // elems is sized before its elements' addresses go into list, and it never grows after, so the
    // pointers stay valid.
    std::vector<PM::MergeElem> elems(kPictures);
    PM::MergeElemList list;
    for (int k = 0; k < kPictures; ++k) {
        elems[k].width = kWidth;
        elems[k].height = kHeight;
        elems[k].pixels = pictures()[k].data();
        // The first picture has no left neighbour, so its overlap is 0.
        elems[k].overlap = k ? kOverlap : 0;
        list.push_back(&elems[k]);
    }
    for (auto _ : state) {
        // Each merged picture is freed at the end of its iteration, so the loop's time includes
        // that release.
        std::unique_ptr<PM::Picture> merged(PM::Picture::mergePanorama(list, false));
        if (!merged)
            state.SkipWithError("no panorama");
        benchmark::DoNotOptimize(merged.get());
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchrun::takeSweepFlag(argc, argv);
    // libvips is started before any row is registered; without it the program exits with 1.
    if (!startVipsOneThread(argv[0]))
        return 1;
    benchmark::RegisterBenchmark("ours/mergePanorama/4x3000x4000", oursMerge)->Unit(benchmark::kMillisecond)->UseRealTime();
    // These pointers refer to the static pictures, which stay alive until the program exits.
    std::vector<const uint8_t*> raw;
    for (const auto& p : pictures())
        raw.push_back(reinterpret_cast<const uint8_t*>(p.data()));
    registerVipsMerge(raw, kWidth, kHeight, kOverlap);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopVipsPanorama();
    return 0;
}
