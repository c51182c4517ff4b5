// The layer block of a 24-megapixel object written and read beside one memcpy of the block's
// bytes each, and one mover step (a 3000 x 2000 object turned by 10 degrees, nearest pixel)
// beside libvips turning the same pixels on one thread.
#include "bench/objects/VipsAffine.h"

#include "canvas/clipboard/Clipboard.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/LayerDeformation.h"
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GParallel.h"

#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// A picture with one object of the size, its pixels a smooth opaque pattern; the object current.
std::unique_ptr<PM::Picture> pictureWithObject(int width, int height)
{
    auto picture = std::make_unique<PM::Picture>(GSize(width, height));
    auto* object = new PM::Object(GPoint(0, 0), GSize(width, height), picture.get());
    PixMapARGB32* map = object->pixMap();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            map->row(y)[x] = 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
    (void)picture->insertLayer(object, -1);
    (void)picture->setCurrentLayer(1);
    return picture;
}

PM::Picture& blockPicture()
{
    static std::unique_ptr<PM::Picture> p = pictureWithObject(6000, 4000);
    return *p;
}

void writeBlock(benchmark::State& state)
{
    for (auto _ : state) {
        HGLOBAL block = Clipboard::makeLayerBlock(&blockPicture());
        if (!block)
            state.SkipWithError("no block");
        benchmark::DoNotOptimize(block);
        GlobalFree(block);
    }
}

void readBlock(benchmark::State& state)
{
    HGLOBAL block = Clipboard::makeLayerBlock(&blockPicture());
    const void* bytes = GlobalLock(block);
    for (auto _ : state) {
        std::unique_ptr<PM::Object> o(Clipboard::objectFromLayerBlock(&blockPicture(), bytes, GlobalSize(block)));
        if (!o)
            state.SkipWithError("no object");
        benchmark::DoNotOptimize(o.get());
    }
    GlobalUnlock(block);
    GlobalFree(block);
}

// One memcpy of the block's bytes into new memory of that size, as any writer of a new block
// must do.
void copyBlockBytes(benchmark::State& state)
{
    const PixMapARGB32* map = blockPicture().layer(1)->pixMap();
    const size_t bytes = size_t(map->width()) * size_t(map->height()) * 4;
    for (auto _ : state) {
        std::unique_ptr<unsigned char[]> target(new unsigned char[bytes + 160]);
        std::memcpy(target.get() + 160, map->data(), bytes);
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
}

void moverStep(benchmark::State& state)
{
    std::unique_ptr<PM::Picture> picture = pictureWithObject(3000, 2000);
    PM::Layer* object = picture->layer(1);
    const LayerDeformation start = object->deformation();
    LayerDeformation turned = start;
    turned.rotateAbout(10 * std::numbers::pi / 180, P2D(1500, 1000));
    for (auto _ : state) {
        if (!picture->deformObjectNoUndo(1, start, turned))
            state.SkipWithError("not deformed");
        benchmark::DoNotOptimize(object->pixMap()->data());
    }
}

std::vector<uint8_t>& affinePixels()
{
    static std::vector<uint8_t> pixels = [] {
        std::unique_ptr<PM::Picture> p = pictureWithObject(3000, 2000);
        const PixMapARGB32* map = p->layer(1)->pixMap();
        const auto* bytes = reinterpret_cast<const uint8_t*>(map->data());
        return std::vector<uint8_t>(bytes, bytes + size_t(3000) * 2000 * 4);
    }();
    return pixels;
}

} // namespace

int main(int argc, char** argv)
{
    benchrun::takeSweepFlag(argc, argv);
    if (!startVipsOneThread(argv[0]))
        return 1;
    // Both sides on one thread.
    GParallel::setThreadCount(1);
    benchmark::RegisterBenchmark("ours/writeLayerBlock/6000x4000", writeBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("memcpy/layerBlockBytes/6000x4000", copyBlockBytes)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("ours/readLayerBlock/6000x4000", readBlock)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("ours/deformObjectNoUndo/nearest/3000x2000/10deg", moverStep)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    registerVipsAffine(affinePixels().data(), 3000, 2000, 10);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopVips();
    return 0;
}
