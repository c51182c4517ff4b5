// The object manager's thumbnail-only update of a 24-megapixel layer (the cell part of one row,
// rendered and drawn), beside libvips' thumbnail_image of the same pixels; one thread each.
#include "bench/objmgr/VipsThumbnail.h"
#include "bench/support/PhotoContent.h"
#include "canvas/windows/ObjectManager.h"
#include "libs/GCL/GParallel.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Members are built in declaration order, so the picture exists before the manager's constructor
// body calls SetPicture with it.
struct Scene {
    Scene() : picture(GSize(kWidth, kHeight))
    {
        paint(*picture.layer(0)->pixMap(false), 7, false);
        manager.SetBounds(0, 0, 184, 300);
        manager.Show();
        manager.SetPicture(&picture);
    }
    PM::Picture picture;
    TObjectManager manager;
};

Scene& scene()
{
    // This is built on first use and shared by both rows, so each row sees the same picture and
    // manager.
    static Scene s;
    return s;
}

void BM_ObjectManagerThumbnailUpdate(benchmark::State& state)
{
    Scene& s = scene();
    // An empty thumbnail rect means row 0 is not laid out in the 184 x 300 manager, and there
    // would be nothing to time.
    if (s.manager.ThumbnailRect(0).IsEmpty()) {
        state.SkipWithError("the layer's row is not in view");
        return;
    }
    // The one-thread limit applies only around the loop, to match libvips' single thread in the
    // other row.
    GParallel::setThreadCount(1);
    for (auto _ : state)
        s.manager.UpdateObject(0, true);
    GParallel::setThreadCount(0);
}

void BM_VipsThumbnailImage(benchmark::State& state)
{
    Scene& s = scene();
    // The target size comes from the manager's own rule, so both rows make a thumbnail of the same
    // size.
    const GSize size = TObjectManager::ThumbnailSize(kWidth, kHeight);
    const PixMapARGB32& map = *s.picture.layer(0)->pixMap(false);
    // row(0) is the start of the packed rows that the libvips side copies.
    runVipsThumbnail(&state, map.row(0), kWidth, kHeight, size.width, size.height);
}

} // namespace

BENCHMARK(BM_ObjectManagerThumbnailUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_VipsThumbnailImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);
