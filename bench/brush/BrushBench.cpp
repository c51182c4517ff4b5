// Brush strokes and the magnetic lasso on large pictures.
//
// Dabs: 1000 dabs of a 100-pixel soft tip painting the paint effect into a 6000 x 4000 layer, one
// per iteration as one input event brings one: the dab alone (BM_PaintDab), and the dab with the
// render of its rectangle and the repaint of a 1920 x 1080 picture window (BM_DabAndRepaint),
// beside QPainter blending a 100 x 100 image source-over onto the same places of a 6000 x 4000
// image (BM_QPainterSourceOver, the anchor). The press that opens the paint session is timed
// apart (BM_PaintSessionPress). BM_PaintDabPath takes the dab along each way of blending its row
// spans, without and with a feathered selection edge through the dabs.
//
// Live-wire: a generated 12-megapixel picture with a wavy edge; the seed is set and the first path
// 500 pixels away is found outside the timing; each iteration is one pointer move of 5 pixels along
// the edge (BM_LiveWireMove); the counter bytesPerCell is the cost map's size per pixel.
#include <benchmark/benchmark.h>

#include "bench/support/BenchSkins.h"
#include "bench/support/FullHdFrame.h"
#include "canvas/brush/Brush.h"
#include "canvas/brush/DabSpans.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/ModalSessions.h"
#include "canvas/tools/BrushToolMode.h"
#include "canvas/tools/LiveWire.h"
#include "effects/EffectSrv.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "platform/win32/QueueStatus.h"
#include "ui/Config.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int pictureW = 6000, pictureH = 4000;
constexpr int tip = 100;
constexpr int dabs = 1000;

PM::Picture* rampPicture(int w, int h)
{
    auto* picture = new PM::Picture(GSize(w, h));
    PixMapARGB32* bg = picture->background()->pixMap(false);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = bg->row(y);
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
    }
    return picture;
}

std::unique_ptr<PM::Brush> softBrush()
{
    std::vector<uint8_t> t(size_t(tip) * tip);
    for (int y = 0; y < tip; ++y)
        for (int x = 0; x < tip; ++x) {
            const double d = std::hypot(x - tip / 2.0, y - tip / 2.0) / (tip / 2.0);
            t[size_t(y) * tip + x] = d >= 1 ? 0 : uint8_t(255 * (0.5 + 0.5 * std::cos(M_PI * d)));
        }
    BrushParams p;
    p.size = p.tipSize = p.workSize = tip;
    return std::make_unique<PM::Brush>(p, t.data(), "soft");
}

// Dab i's centre: a zigzag over the picture's visible middle.
GPoint dabPoint(int i)
{
    return GPoint(2000 + (i * 37) % 1800, 1500 + (i * 53) % 1000);
}

struct Scene {
    pmbench::Skins& skins = pmbench::skins();
    EffectSrv effects;
    pmbench::FullHdFrame frame{rampPicture(pictureW, pictureH)};
    std::unique_ptr<PM::Brush> brush = softBrush();
    Scene()
    {
        theConfig.paintColor = GColor(200, 30, 30, 255);
        PM::Picture* p = frame.GetPicture();
        if (!p->startDefaultSession())
            std::abort();
        frame.ScrollTo(GPoint(2000, 1500));
        frame.Update();
    }
    PM::Picture& picture() { return *frame.GetPicture(); }
    // Opens the stroke's paint session as a press does.
    void press()
    {
        auto* session = new PM::PaintModalSession(picture().background(), 36, brush.get(), "Paint", 0, 100);
        if (!picture().startModalSession(session))
            std::abort();
        brush->beginStroke();
    }
    void release() { picture().endModalSession(1); }
};

Scene& scene()
{
    static auto* s = new Scene;
    return *s;
}

void BM_PaintDab(benchmark::State& state)
{
    Scene& s = scene();
    s.press();
    PM::Layer& layer = *s.picture().background();
    int i = 0;
    for (auto _ : state) {
        const GPoint p = dabPoint(i++ % dabs);
        s.brush->paintDab(layer, p.x - tip / 2, p.y - tip / 2, false, true);
    }
    s.release();
}

// The same dabs along each way of blending a row span (the argument: 0 the per-pixel reference,
// 1 plain, 2 SSE2, 3 AVX2); with the second argument 1, over a feathered selection whose edge runs through
// the dabs, as a stroke along a selection's border meets it.
void BM_PaintDabPath(benchmark::State& state)
{
    const auto path = PM::DabPath(state.range(0));
    if (!PM::dabPathAvailable(path)) {
        state.SkipWithError("the processor lacks this path");
        return;
    }
    Scene& s = scene();
    Selection& sel = *s.picture().selection();
    if (state.range(1)) {
        for (int y = 0; y < pictureH; ++y) {
            uint8_t* row = sel.row(y);
            for (int x = 0; x < pictureW; ++x)
                row[x] = uint8_t(std::clamp((x - 2850) * 2, 0, 255));
        }
        sel.updateBounds();
    }
    PM::setDabPath(path);
    s.press();
    PM::Layer& layer = *s.picture().background();
    int i = 0;
    for (auto _ : state) {
        const GPoint p = dabPoint(i++ % dabs);
        s.brush->paintDab(layer, p.x - tip / 2, p.y - tip / 2, false, true);
    }
    s.release();
    PM::resetDabPath();
    sel.clear();
}

void BM_DabAndRepaint(benchmark::State& state)
{
    Scene& s = scene();
    s.press();
    int i = 0;
    for (auto _ : state) {
        const GPoint p = dabPoint(i++ % dabs);
        s.brush->resetStroke();
        BrushToolMode::paintLine(s.picture(), *s.brush, p, p, PM::dmPaint);
        s.frame.UpdateView();
    }
    s.release();
}

void BM_PaintSessionPress(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        s.press();
        state.PauseTiming();
        s.picture().endModalSession(2);
        state.ResumeTiming();
    }
}

void BM_QPainterSourceOver(benchmark::State& state)
{
    QImage target(pictureW, pictureH, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::gray);
    QImage dab(tip, tip, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < tip; ++y)
        for (int x = 0; x < tip; ++x) {
            const double d = std::hypot(x - tip / 2.0, y - tip / 2.0) / (tip / 2.0);
            const int a = d >= 1 ? 0 : int(255 * (0.5 + 0.5 * std::cos(M_PI * d)));
            dab.setPixel(x, y, qRgba(a * 200 / 255, a * 30 / 255, a * 30 / 255, a));
        }
    QPainter painter(&target);
    int i = 0;
    for (auto _ : state) {
        const GPoint p = dabPoint(i++ % dabs);
        painter.drawImage(p.x - tip / 2, p.y - tip / 2, dab);
    }
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
}

constexpr int wireW = 4000, wireH = 3000;

// A bright area below a wavy edge across the picture, with a little texture.
PM::Picture* edgePicture()
{
    auto* picture = new PM::Picture(GSize(wireW, wireH));
    PixMapARGB32* bg = picture->background()->pixMap(false);
    for (int y = 0; y < wireH; ++y) {
        uint32_t* row = bg->row(y);
        for (int x = 0; x < wireW; ++x) {
            const int edge = 1500 + int(40 * std::sin(x / 150.0));
            const uint32_t v = (y < edge ? 40u : 200u) + uint32_t((x * 13 + y * 7) % 9);
            row[x] = 0xFF000000u | v << 16 | v << 8 | v;
        }
    }
    return picture;
}

int edgeY(int x)
{
    return 1500 + int(40 * std::sin(x / 150.0));
}

void BM_LiveWireMove(benchmark::State& state)
{
    const pmwin32::QueueStatusHook before = pmwin32::setQueueStatusHook([](unsigned) { return 0u; });
    std::unique_ptr<PM::Picture> picture(edgePicture());
    LiveWire wire;
    if (!wire.init(picture.get()))
        std::abort();
    const int seedX = 500;
    wire.setSeed(GPoint(seedX, edgeY(seedX)));
    if (!wire.pathTo(GPoint(seedX + 500, edgeY(seedX + 500))))
        std::abort();
    int move = 0;
    for (auto _ : state) {
        const int x = seedX + 500 + 5 * (move++ % 200);
        benchmark::DoNotOptimize(wire.pathTo(GPoint(x, edgeY(x))));
    }
    state.counters["bytesPerCell"] = double(LiveWire::bytesPerCell());
    pmwin32::setQueueStatusHook(before);
}

} // namespace

BENCHMARK(BM_PaintDab)->Iterations(dabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintDabPath)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"path", "selection"})
    ->Iterations(dabs)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DabAndRepaint)->Iterations(dabs)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QPainterSourceOver)->Iterations(dabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintSessionPress)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveWireMove)->Iterations(200)->Unit(benchmark::kMillisecond);
