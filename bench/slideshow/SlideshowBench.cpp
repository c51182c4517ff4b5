// A slideshow step (read a 24-megapixel JPEG whole and show it on a 1920 x 1080 window) beside
// TurboJPEG's plain decode of the same file; the show's paint of that picture beside QPainter
// drawing the same picture into the same scaled area.
#include "bench/support/PhotoContent.h"
#include "bench/support/PhotoJpeg.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GUI/GuiContext.h"
#include "ui/TSlideshowWindow.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kScreenW = 1920, kScreenH = 1080;

struct World {
    World()
    {
        guiContext().loaderSrv = &loader;
        pixels = photoWords(kWidth, kHeight);
        jpeg = photoJpeg(pixels, kWidth, kHeight, 90);
        std::ofstream(path, std::ios::binary).write(jpeg.data(), std::streamsize(jpeg.size()));

        show = std::make_unique<TSlideshowWindow>(nullptr);
        show->files = {path.c_str()};
        show->displayMode = 1;
        show->loop = true;
        show->interval = 3600 * 1000;   // the benchmark steps it, not the timer
        show->SetFullScreen(false);
        show->SetBounds(0, 0, kScreenW, kScreenH);
        show->Show();
    }
    ~World()
    {
        show.reset();
        guiContext().loaderSrv = nullptr;
        std::remove(path.c_str());
    }

    LoaderSrv loader;
    std::vector<std::uint32_t> pixels;
    std::string jpeg;
    std::string path = "/tmp/bench_slideshow_" + std::to_string(getpid()) + ".jpg";
    std::unique_ptr<TSlideshowWindow> show;
};

World& world()
{
    static World w;
    return w;
}

void BM_SlideshowStep(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state)
        w.show->TimerTimer();
    if (w.show->ShownWidth() != kWidth)
        state.SkipWithError("the picture was not shown");
}
BENCHMARK(BM_SlideshowStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// The anchor of the step: the plain decode of the same file into 32-bit pixels.
void BM_TurboJpegDecode(benchmark::State& state)
{
    World& w = world();
    std::vector<unsigned char> out(std::size_t(kWidth) * kHeight * 4);
    tjhandle h = tjInitDecompress();
    for (auto _ : state)
        tjDecompress2(h, reinterpret_cast<const unsigned char*>(w.jpeg.data()), w.jpeg.size(), out.data(), kWidth, 0,
                      kHeight, TJPF_BGRX, 0);
    tjDestroy(h);
}
BENCHMARK(BM_TurboJpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_SlideshowPaint(benchmark::State& state)
{
    World& w = world();
    if (w.show->ShownWidth() != kWidth)
        w.show->TimerTimer();
    for (auto _ : state)
        w.show->Repaint();
}
BENCHMARK(BM_SlideshowPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// The anchor of the paint: the picture drawn into the same centred 1440 x 1080 area of a
// 1920 x 1080 image, nearest pixel.
void BM_QPainterDrawImage(benchmark::State& state)
{
    World& w = world();
    const QImage source(reinterpret_cast<const uchar*>(w.pixels.data()), kWidth, kHeight, QImage::Format_RGB32);
    QImage target(kScreenW, kScreenH, QImage::Format_RGB32);
    const GRect place = slidePlacement(kScreenW, kScreenH, kWidth, kHeight, 1);
    for (auto _ : state) {
        QPainter p(&target);
        p.fillRect(target.rect(), Qt::black);
        p.drawImage(QRect(place.left, place.top, place.right - place.left, place.bottom - place.top), source);
    }
}
BENCHMARK(BM_QPainterDrawImage)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace
