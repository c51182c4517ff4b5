// A 6000 x 4000 layer with Brightness/Contrast attached: one step of the transparency bar while it
// is dragged (the bar, the layer's transparency, the re-composed effect and the repaint of a
// 1920 x 1080 view) and one blend-mode change through the picture's undoable command, each to stay
// within a frame of 8 ms; and the fast preview window's first finished result at the fitting zoom
// beside a bare preview box with the same provider (the window adds only its layout: within 1.1x).
#include "bench/support/BenchRun.h"
#include "canvas/view/PictureView.h"
#include "effects/EffectSrv.h"
#include "effects/framework/EffectProvider.h"
#include "effects/framework/TEffectParameterDlg.h"
#include "effects/framework/TPreviewBoxDlg.h"
#include "libs/GUI/GcTrackBar.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "ui/controls/PreviewBox.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;
constexpr int kViewWidth = 1920, kViewHeight = 1080;
constexpr int kBrightContrast = 6;

struct Scene {
    Scene() : picture(GSize(kWidth, kHeight))
    {
        PixMapARGB32* map = picture.background()->pixMap(false);
        for (int y = 0; y < kHeight; ++y) {
            uint32_t* row = map->row(y);
            for (int x = 0; x < kWidth; ++x)
                row[x] = 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 3) & 0xFF) << 8 |
                         uint32_t((x ^ y) & 0xFF);
        }
        // Commands file their undo steps in the picture's sessions.
        if (!picture.startDefaultSession())
            std::abort();
        PM::Effect* effect = effects.createEffect(kBrightContrast, 0);
        if (!effect || !picture.background()->attachEffect(effect, false))
            std::abort();
        effect->disableProgress();
        picture.background()->renderEffectAll();
        if (!view.setBackBuffer(GSize(kViewWidth, kViewHeight)))
            std::abort();
        panel.setBounds(0, 0, TEffectParameterDlg::kWidth, 300);
        panel.setObject(picture.background());
    }
    ~Scene() { panel.setObject(nullptr); }

    void repaint()
    {
        RenderRequest r;
        r.picture = &picture;
        r.target = &target;
        r.rect = GRect(0, 0, kViewWidth, kViewHeight);
        r.clientSize = GSize(kViewWidth, kViewHeight);
        r.zoom = 1.0;
        r.scrollX = (kWidth - kViewWidth) / 2;
        r.scrollY = (kHeight - kViewHeight) / 2;
        view.renderFrame(r);
    }

    EffectSrv effects;
    PM::Picture picture;
    PictureView view;
    PixMapARGB32 target{GSize(kViewWidth, kViewHeight)};
    TEffectParameterDlg panel{nullptr};
};

Scene& scene()
{
    static Scene s;
    return s;
}

// What one step of a drag costs: the bar moves, the layer takes the value (which re-composes the
// effect and moves the bar through the layer's listener), and the view repaints.
void BM_TransparencyBarStep(benchmark::State& state)
{
    Scene& s = scene();
    int value = 40;
    for (auto _ : state) {
        value = value == 40 ? 41 : 40;
        s.panel.transparencyBar()->setPosition(value, false);
        (void)s.picture.background()->setFxMixTransparency(value);
        s.repaint();
        benchmark::DoNotOptimize(s.target.data());
    }
}

// A blend-mode change as the combo's handler makes it: an undoable command (rendering the
// composition) and the repaint.
void BM_BlendModeChange(benchmark::State& state)
{
    Scene& s = scene();
    uint8_t mode = 0;
    for (auto _ : state) {
        mode = mode == 5 ? 0 : 5;
        if (!s.picture.setEffectMixOp(0, mode))
            state.SkipWithError("not recorded");
        s.repaint();
        benchmark::DoNotOptimize(s.target.data());
    }
}

void waitForResult(TPreviewBoxEx3& box)
{
    while (box.ResultsShown() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// From the request to the first finished result: the window made on a copy of the effect.
void BM_FastPreviewFirstResult(benchmark::State& state)
{
    Scene& s = scene();
    PM::Layer* layer = s.picture.background();
    for (auto _ : state) {
        PM::Effect* copy = s.effects.createEffect(kBrightContrast, -1);
        (void)copy->copyParamsFrom(*layer->effect());
        auto window = std::make_unique<TPreviewBoxDlg>(nullptr, &s.panel, copy, layer);
        waitForResult(*window->previewBox());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

// The anchor: a bare box of the same view size with the same provider.
void BM_BarePreviewBoxFirstResult(benchmark::State& state)
{
    Scene& s = scene();
    PM::Layer* layer = s.picture.background();
    // The size the window gives its box at its smallest size (client minus the effect's panel).
    int width = 0, height = 0;
    {
        PM::Effect* copy = s.effects.createEffect(kBrightContrast, -1);
        TPreviewBoxDlg window(nullptr, &s.panel, copy, layer);
        width = window.previewBox()->Width();
        height = window.previewBox()->Height();
    }
    for (auto _ : state) {
        std::unique_ptr<PM::Effect> copy(s.effects.createEffect(kBrightContrast, -1));
        (void)copy->copyParamsFrom(*layer->effect());
        copy->disableProgress();
        EffectProvider provider(copy.get());
        auto box = std::make_unique<TPreviewBoxEx3>();
        box->SetupForEffect(GRect(0, 0, kWidth - 1, kHeight - 1), layer->pixMap(true), layer->effectMask(),
                            layer->fxMixTransparency(), int8_t(layer->fxMixOp()), &provider, width, height, 0, 0);
        waitForResult(*box);
        state.PauseTiming();
        box.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_TransparencyBarStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);
BENCHMARK(BM_BlendModeChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);
BENCHMARK(BM_FastPreviewFirstResult)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);
BENCHMARK(BM_BarePreviewBoxFirstResult)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(benchrun::repeatedRows);
