// Repainting a full-HD main-kind skinned form (frame, title and menu bar, client background, onto
// the widget) beside a plain Qt widget of the same size filled with one colour; and the frame
// alone.
#include <benchmark/benchmark.h>

#include "bench/support/BenchRun.h"
#include "bench/support/BenchSkins.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "platform/vcl/NonClient.h"
#include "platform/win32/Resources.h"
#include "ui/skin/SkinFormKinds.h"

#include <QPainter>
#include <QWidget>

#include <memory>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

using pmbench::skins;

// A main window the size of a full-HD screen (its limits would keep it to the screen's).
class FullHdMain : public MainSkinForm {
public:
    FullHdMain() : MainSkinForm(nullptr, true)
    {
        ApplySkin(skins().service->mainSkin);
        SetBounds(0, 0, kWidth, kHeight);
    }
    GSizeConstraints GetSizeLimits() override { return GSizeConstraints(0, 0, 10000, 10000); }
    // The client's background, as the main window's panels show it.
    void PaintClient(GCanvas* canvas) override
    {
        (void)canvas->fillRect(GRect(0, 0, GetSkinClientWidth(), GetSkinClientHeight()), guiContext().panelColor);
    }
};

class PlainFill : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xEB, 0xEC, 0xEE));
    }
};

} // namespace

static void BM_PlainWidgetFillFullHD(benchmark::State& state)
{
    PlainFill w;
    w.setAttribute(Qt::WA_OpaquePaintEvent);
    w.resize(kWidth, kHeight);
    w.show();
    // Grabbing runs the widget's paint into an image: offscreen windows have no screen to paint.
    for (auto _ : state)
        benchmark::DoNotOptimize(w.grab());
    state.counters["pixels"] = double(w.grab().width()) * w.grab().height();
}
BENCHMARK(BM_PlainWidgetFillFullHD)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);

static void BM_MainSkinFormRepaintFullHD(benchmark::State& state)
{
    FullHdMain form;
    form.Show();
    form.Widget()->grab();
    for (auto _ : state) {
        // The whole window anew: frame first, then the client's background, then onto the widget.
        form.RefreshFrame();
        benchmark::DoNotOptimize(form.Widget()->grab());
    }
    state.counters["pixels"] = double(form.Widget()->grab().width()) * form.Widget()->grab().height();
}
BENCHMARK(BM_MainSkinFormRepaintFullHD)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);

static void BM_MainSkinFormFrameOnlyFullHD(benchmark::State& state)
{
    FullHdMain form;
    form.Show();
    form.Widget()->grab();
    for (auto _ : state)
        form.Perform(WM_NCPAINT, 1, 0);
}
BENCHMARK(BM_MainSkinFormFrameOnlyFullHD)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
