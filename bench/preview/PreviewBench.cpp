// A 700 x 500 box (two views of 330 x 450) over a 6000 x 4000 picture, at the fitting position
// (16:1) and at 1:1, with an effect that copies its rectangle, so that the box's own cost shows.
#include "model/pixels/PixMapARGB32.h"
#include "ui/controls/PreviewBox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

class GammaEnv : public EffectEnv {
public:
    GammaEnv()
    {
        for (int i = 0; i < 768; ++i)
            tables[i] = uint8_t(255.0 * std::pow((i & 0xFF) / 255.0, 1 / 1.1));
    }
    const uint8_t* gammaTables() override { return tables; }
    uint8_t tables[768];
};

// Copies its rectangle; with copies off it does nothing, which leaves the box's own work.
class CopyingEffect : public EffectCallbackProvider {
public:
    bool render(const GRect& rect, PixMapARGB32* destination, PixMapARGB32* source, PixChannel*) override
    {
        if (copies)
            destination->copyRect(*source, rect, GPoint(rect.left, rect.top));
        return true;
    }
    bool copies = true;
    EffectEnv* environment() override { return &env; }
    GammaEnv env;
};

struct Fixture {
    std::unique_ptr<PixMapARGB32> picture;
    CopyingEffect effect;
    std::unique_ptr<TPreviewBoxEx3> box;

    Fixture()
    {
        picture = std::make_unique<PixMapARGB32>(GSize(6000, 4000));
        for (int y = 0; y < 4000; ++y) {
            uint32_t* row = picture->row(y);
            for (int x = 0; x < 6000; ++x)
                row[x] = (uint32_t(x * 7 + y) & 0xFF) << 24 | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
        }
        TPreviewBoxEx3::SetSingleView(false);
        box = std::make_unique<TPreviewBoxEx3>();
        box->SetupForEffect(GRect(0, 0, 5999, 3999), picture.get(), nullptr, 0, 0, &effect, 700, 500, 0, 0);
        waitForResult(0);
    }
    void setPosition(int position)
    {
        int p = position;
        box->ZoomBarScroll(box->FZoomBar, scTrack, p);
        waitForResult(box->ResultsShown());
    }
    // Runs the event loop until a result later than `after` has been shown.
    void waitForResult(int after)
    {
        while (box->ResultsShown() <= after)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// position 30 is where the whole picture fits; 15 is 1:1.
void BM_SourceView(benchmark::State& state)
{
    Fixture& f = fixture();
    f.setPosition(int(state.range(0)));
    for (auto _ : state)
        f.box->RenderSourceView();
}
// Wall-clock time: the rows go to the worker pool.
BENCHMARK(BM_SourceView)->Arg(30)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);

// From a request to the finished result view on the screen: the effect's rows, their mix and the
// view, on the render thread, and the hand-over.
void BM_ResultView(benchmark::State& state)
{
    Fixture& f = fixture();
    f.setPosition(int(state.range(0)));
    for (auto _ : state) {
        const int shown = f.box->ResultsShown();
        f.box->RequestRender();
        f.waitForResult(shown);
    }
}
BENCHMARK(BM_ResultView)->Arg(30)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);

// The same with an effect that does nothing: the box's own share (rows asked, their mix, the view
// and the hand-over) without the effect's work.
void BM_ResultViewIdleEffect(benchmark::State& state)
{
    Fixture& f = fixture();
    f.setPosition(int(state.range(0)));
    f.effect.copies = false;
    for (auto _ : state) {
        const int shown = f.box->ResultsShown();
        f.box->RequestRender();
        f.waitForResult(shown);
    }
    f.effect.copies = true;
}
BENCHMARK(BM_ResultViewIdleEffect)->Arg(30)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);

// Both views, as a pan step redraws them.
void BM_BothViews(benchmark::State& state)
{
    Fixture& f = fixture();
    f.setPosition(int(state.range(0)));
    for (auto _ : state) {
        const int shown = f.box->ResultsShown();
        f.box->RenderAndRequest();
        f.waitForResult(shown);
    }
}
BENCHMARK(BM_BothViews)->Arg(30)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);

// The anchor: QPainter drawing the same picture area into an image of one view's size.
void BM_QPainterDrawImage(benchmark::State& state)
{
    Fixture& f = fixture();
    f.setPosition(int(state.range(0)));
    const int factor = state.range(0) == 30 ? 16 : 1;
    const QImage source(reinterpret_cast<const uchar*>(f.picture->data()), 6000, 4000, 6000 * 4,
                        QImage::Format_ARGB32);
    QImage view(330, 450, QImage::Format_RGB32);
    // the picture area the box shows; Qt clips it to the picture as the box does
    const QRect from(f.box->OffsetX() * factor, f.box->OffsetY() * factor, 330 * factor, 450 * factor);
    for (auto _ : state) {
        QPainter p(&view);
        p.drawImage(QRect(0, 0, 330, 450), source, from);
        p.end();
        benchmark::DoNotOptimize(view.constBits());
    }
}
BENCHMARK(BM_QPainterDrawImage)->Arg(30)->Arg(15)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);

// The anchor of both views: the same drawing into two images of one view's size.
void BM_QPainterDrawImageTwice(benchmark::State& state)
{
    Fixture& f = fixture();
    f.setPosition(int(state.range(0)));
    const int factor = state.range(0) == 30 ? 16 : 1;
    const QImage source(reinterpret_cast<const uchar*>(f.picture->data()), 6000, 4000, 6000 * 4,
                        QImage::Format_ARGB32);
    QImage views[2] = {QImage(330, 450, QImage::Format_RGB32), QImage(330, 450, QImage::Format_RGB32)};
    const QRect from(f.box->OffsetX() * factor, f.box->OffsetY() * factor, 330 * factor, 450 * factor);
    for (auto _ : state)
        for (QImage& view : views) {
            QPainter p(&view);
            p.drawImage(QRect(0, 0, 330, 450), source, from);
            p.end();
            benchmark::DoNotOptimize(view.constBits());
        }
}
BENCHMARK(BM_QPainterDrawImageTwice)->Arg(30)->Arg(15)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);

// A resize while the thread renders: the main thread must not wait for the render.
void BM_ResizeDuringRender(benchmark::State& state)
{
    Fixture& f = fixture();
    f.setPosition(15);
    int width = 700;
    for (auto _ : state) {
        state.PauseTiming();
        f.box->RequestRender();
        width = width == 700 ? 701 : 700;
        state.ResumeTiming();
        f.box->SetViewSize(width, 500);
    }
}
BENCHMARK(BM_ResizeDuringRender)->Unit(benchmark::kMicrosecond)->Apply(benchrun::repeatedRows);

} // namespace

int main(int argc, char** argv)
{
    return benchrun::runRows(argc, argv);
}
