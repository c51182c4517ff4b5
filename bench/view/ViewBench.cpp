// Repainting a 1920 x 1080 window of a 6000 x 4000 two-layer picture, beside QPainter scaling the
// same area smoothly; the same repaint kept to one thread (the work per core, steadier on a busy
// machine); the repaint with the crop tool's four darkened bands beside the plain one; scrolling
// by 50 pixels; and rebuilding a large rotated soft brush tip. Times are wall clock: the repaint
// and QPainter both spread over threads.
#include "canvas/brush/Brush.h"
#include "canvas/tools/CropToolMode.h"
#include "canvas/view/ViewEffect.h"
#include "effects/EffectSrv.h"
#include "libs/GCL/GParamSet.h"
#include "model/picture/Effect.h"
#include "canvas/view/BlockReduction.h"
#include "canvas/view/PictureView.h"
#include "libs/GCL/GParallel.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include <QImage>
#include <QPainter>

#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int pictureW = 6000, pictureH = 4000;
constexpr int windowW = 1920, windowH = 1080;

struct Scene {
    Scene() : picture(GSize(pictureW, pictureH))
    {
        PixMapARGB32* bg = picture.background()->pixMap(false);
        for (int y = 0; y < pictureH; ++y) {
            uint32_t* row = bg->row(y);
            for (int x = 0; x < pictureW; ++x)
                row[x] = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
        }
        auto* object = new PM::Object(GPoint(1000, 800), GSize(3000, 2000), &picture);
        PixMapARGB32* om = object->pixMap(false);
        for (int y = 0; y < om->height(); ++y) {
            uint32_t* row = om->row(y);
            for (int x = 0; x < om->width(); ++x)
                row[x] = ((x / 64 + y / 64) & 1) ? 0x80FF8000u : 0xFF2040C0u;
        }
        if (!picture.insertLayer(object, -1))
            std::abort();
        // QImage views of the same pixels for the anchor: 0xAARRGGBB words are Qt's ARGB32.
        background = QImage(reinterpret_cast<const uchar*>(bg->data()), pictureW, pictureH, pictureW * 4,
                            QImage::Format_ARGB32);
        objectImage = QImage(reinterpret_cast<const uchar*>(om->data()), om->width(), om->height(), om->width() * 4,
                             QImage::Format_ARGB32);
        if (!view.setBackBuffer(GSize(windowW, windowH)))
            std::abort();
    }

    RenderRequest request(double zoom, GRect rect, int sx, int sy)
    {
        RenderRequest r;
        r.picture = &picture;
        r.target = &target;
        r.rect = rect;
        r.clientSize = GSize(windowW, windowH);
        r.zoom = zoom;
        r.scrollX = sx;
        r.scrollY = sy;
        return r;
    }

    PM::Picture picture;
    PictureView view;
    PixMapARGB32 target{GSize(windowW, windowH)};
    QImage background;
    QImage objectImage;
};

Scene& scene()
{
    static Scene s;
    return s;
}

// Zoom as numerator / 8: 1 is 1/8, 4 is 0.5, 8 is 1, 24 is 3.
double zoomOf(const benchmark::State& state)
{
    return state.range(0) / 8.0;
}

// Scroll so that the window shows the middle of the picture where the zoomed picture is larger.
GPoint scrollFor(double zoom)
{
    const int w = int(pictureW * zoom), h = int(pictureH * zoom);
    return GPoint(std::max(0, (w - windowW) / 2), std::max(0, (h - windowH) / 2));
}

void BM_RenderFrame(benchmark::State& state)
{
    Scene& s = scene();
    const double zoom = zoomOf(state);
    const GPoint scroll = scrollFor(zoom);
    const RenderRequest r = s.request(zoom, GRect(0, 0, windowW, windowH), scroll.x, scroll.y);
    for (auto _ : state) {
        s.view.renderFrame(r);
        benchmark::DoNotOptimize(s.target.data());
    }
}

// The repaint at zoom 1 while a crop session darkens all but a 1200 x 600 rectangle in the
// window's middle: four brightness bands as the crop tool sets them. Its anchor is
// BM_RenderFrame/8, the same repaint without them.
void BM_RenderFrameCropBands(benchmark::State& state)
{
    Scene& s = scene();
    static EffectSrv effects;
    const GPoint scroll = scrollFor(1.0);
    const GRect crop(scroll.x + 360, scroll.y + 240, scroll.x + 1560, scroll.y + 840);
    std::vector<std::unique_ptr<ViewEffect>> bands;
    for (const GRect& r : CropToolMode::bands(crop, pictureW, pictureH)) {
        bool ok = false;
        bands.push_back(std::make_unique<ViewEffect>(6, r, ok));
        if (!ok) {
            state.SkipWithError("no brightness effect");
            return;
        }
        GParamSet params;
        bands.back()->effect()->storeParams(params);
        (void)params.setInt("Brightness", -70);
        bands.back()->effect()->loadParams(params);
        s.view.addViewEffect(bands.back().get());
    }
    const RenderRequest r = s.request(1.0, GRect(0, 0, windowW, windowH), scroll.x, scroll.y);
    for (auto _ : state) {
        s.view.renderFrame(r);
        benchmark::DoNotOptimize(s.target.data());
    }
    for (auto& band : bands)
        (void)s.view.removeViewEffect(band.get());
}

// The same on one thread, beside BM_RenderFrameOneThread/8.
void BM_RenderFrameCropBandsOneThread(benchmark::State& state)
{
    GParallel::setThreadCount(1);
    BM_RenderFrameCropBands(state);
    GParallel::setThreadCount(0);
}

// Zoom 0.5 and 0.25 with each way of summing the blocks (0 plain, 1 SSE2, 2 AVX2).
void BM_RenderFrameReduction(benchmark::State& state)
{
    const auto path = ReductionPath(state.range(1));
    if (!reductionPathAvailable(path)) {
        state.SkipWithError("not on this processor");
        return;
    }
    setReductionPath(path);
    BM_RenderFrame(state);
    resetReductionPath();
}

void BM_RenderFrameOneThread(benchmark::State& state)
{
    GParallel::setThreadCount(1);
    BM_RenderFrame(state);
    GParallel::setThreadCount(0);
}

// The anchor: QPainter scales the same picture area (both layers) smoothly into an image of the window.
void BM_QPainterDrawImageSmooth(benchmark::State& state)
{
    Scene& s = scene();
    const double zoom = zoomOf(state);
    const GPoint scroll = scrollFor(zoom);
    QImage out(windowW, windowH, QImage::Format_RGB32);
    const QRectF dest(0, 0, windowW, windowH);
    const QRectF source(scroll.x / zoom, scroll.y / zoom, windowW / zoom, windowH / zoom);
    const QRectF objectSource = source.translated(-1000, -800);
    for (auto _ : state) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.fillRect(dest, QColor(0x77, 0x77, 0x77));
        p.drawImage(dest, s.background, source);
        p.drawImage(dest, s.objectImage, objectSource);
        p.end();
        benchmark::DoNotOptimize(out.bits());
    }
}

// A 50-pixel scroll: the back buffer moves and only the uncovered strip is composited and shown.
void BM_Scroll50(benchmark::State& state)
{
    Scene& s = scene();
    const double zoom = zoomOf(state);
    const GPoint scroll = scrollFor(zoom);
    s.view.renderFrame(s.request(zoom, GRect(0, 0, windowW, windowH), scroll.x, scroll.y));
    int dx = 50;
    int x = scroll.x;
    for (auto _ : state) {
        x += dx;
        if (!s.view.scrollBackBuffer(-dx, 0))
            std::abort();
        const GRect strip = dx > 0 ? GRect(windowW - dx, 0, windowW, windowH) : GRect(0, 0, -dx, windowH);
        s.view.renderFrame(s.request(zoom, strip, x, scroll.y));
        dx = -dx;
    }
}

void BM_RebuildTip(benchmark::State& state)
{
    BrushParams p;
    p.tipSize = 64;
    p.workSize = 64;
    p.size = 200;
    p.soft = 100;
    p.rotate = 45;
    std::vector<uint8_t> tip(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            tip[size_t(y) * 64 + x] = uint8_t((x - 32) * (x - 32) + (y - 32) * (y - 32) < 900 ? 255 : 0);
    PM::Brush brush(p, tip.data(), "bench");
    for (auto _ : state) {
        brush.rebuildTip();
        benchmark::DoNotOptimize(brush.workingTip());
    }
}

} // namespace

#define VIEW_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows)
VIEW_BENCH(BM_RenderFrame)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(24);
VIEW_BENCH(BM_QPainterDrawImageSmooth)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(24);
VIEW_BENCH(BM_RenderFrameReduction)->ArgsProduct({{2, 4}, {0, 1, 2}});
VIEW_BENCH(BM_RenderFrameCropBands);
VIEW_BENCH(BM_RenderFrameCropBandsOneThread);
VIEW_BENCH(BM_RenderFrameOneThread)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(24);
VIEW_BENCH(BM_Scroll50)->Arg(1)->Arg(4)->Arg(8)->Arg(24);
VIEW_BENCH(BM_RebuildTip);

int main(int argc, char** argv)
{
    return benchrun::runRows(argc, argv);
}
