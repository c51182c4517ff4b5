// The picture window's own repaint path at full HD: a whole-window repaint through its paint
// message (renderer, window back buffer) beside QPainter scaling the same picture area smoothly,
// and a 50-pixel scroll, which repaints only the strip that came into view.
#include <benchmark/benchmark.h>

#include "bench/support/BenchSkins.h"
#include "bench/support/FullHdFrame.h"
#include "canvas/frame/PicFrame.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>

namespace {

constexpr int pictureW = 6000, pictureH = 4000;
constexpr int clientW = pmbench::fullHdWidth, clientH = pmbench::fullHdHeight;

// A background with a colour ramp and a half-transparent chequered object over its middle.
PM::Picture* twoLayerPicture()
{
    auto* picture = new PM::Picture(GSize(pictureW, pictureH));
    PixMapARGB32* bg = picture->background()->pixMap(false);
    for (int y = 0; y < pictureH; ++y) {
        uint32_t* row = bg->row(y);
        for (int x = 0; x < pictureW; ++x)
            row[x] = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
    }
    auto* object = new PM::Object(GPoint(1000, 800), GSize(3000, 2000), picture);
    PixMapARGB32* om = object->pixMap(false);
    for (int y = 0; y < om->height(); ++y) {
        uint32_t* row = om->row(y);
        for (int x = 0; x < om->width(); ++x)
            row[x] = ((x / 64 + y / 64) & 1) ? 0x80FF8000u : 0xFF2040C0u;
    }
    if (!picture->insertLayer(object, -1))
        std::abort();
    return picture;
}

struct Scene {
    pmbench::Skins& skins = pmbench::skins();
    pmbench::FullHdFrame frame{twoLayerPicture()};
    QImage background, object;
    Scene()
    {
        PM::Picture* p = frame.GetPicture();
        const PixMapARGB32* bg = p->layer(0)->pixMap(false);
        const PixMapARGB32* om = p->layer(1)->pixMap(false);
        background = QImage(reinterpret_cast<const uchar*>(bg->data()), bg->width(), bg->height(), bg->width() * 4,
                            QImage::Format_ARGB32);
        object = QImage(reinterpret_cast<const uchar*>(om->data()), om->width(), om->height(), om->width() * 4,
                        QImage::Format_ARGB32);
    }
    // Zoom (eighths) and scroll to the picture's middle.
    void show(int eighths)
    {
        frame.SetZoom(eighths / 8.0, false);
        frame.Update();
    }
};

Scene& scene()
{
    static auto* s = new Scene;
    return *s;
}

void BM_FrameRepaint(benchmark::State& state)
{
    Scene& s = scene();
    s.show(int(state.range(0)));
    // A picture smaller than the window shows without scroll bars: the client area grows by them.
    state.counters["clientWidth"] = s.frame.GetSkinClientWidth();
    for (auto _ : state) {
        s.frame.InvalidateRect(s.frame.GetSkinClientRect());
        s.frame.Update();
    }
}

// The anchor: the same picture area scaled smoothly into a full-HD image, both layers.
void BM_QPainterDrawImageSmooth(benchmark::State& state)
{
    Scene& s = scene();
    s.show(int(state.range(0)));
    const double z = s.frame.GetZoom();
    const GPoint o = s.frame.ScrollOriginInPicture();
    QImage out(clientW, clientH, QImage::Format_ARGB32_Premultiplied);
    const QRectF target(0, 0, clientW, clientH);
    const QRectF area(o.x, o.y, clientW / z, clientH / z);
    for (auto _ : state) {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, s.background, area);
        painter.drawImage(target, s.object, area.translated(-1000, -800));
        painter.end();
        benchmark::DoNotOptimize(out.constBits());
    }
}

void BM_FrameScroll50(benchmark::State& state)
{
    Scene& s = scene();
    s.show(int(state.range(0)));
    int direction = 50;
    for (auto _ : state) {
        s.frame.ScrollBy(direction, 0);
        s.frame.Update();
        direction = -direction;
    }
}

} // namespace

BENCHMARK(BM_FrameRepaint)->Arg(1)->Arg(4)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QPainterDrawImageSmooth)->Arg(1)->Arg(4)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameScroll50)->Arg(1)->Arg(4)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();
