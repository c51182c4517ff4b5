// The effect browser with its 68 samples in a pane 1920 pixels wide: laying the items out and
// repainting them (bound: 8 ms), beside Qt drawing the same 68 pictures and captions into an
// image of the pane's size.
#include "app/browser/ThumbBrowser.h"
#include "tests/support/BuildPaths.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

constexpr int kPaneWidth = 1920;

void layoutAndRepaint(benchmark::State& state)
{
    if (!loadStringTable(pmtest::binPath("/strings.txt").c_str())) {
        state.SkipWithError("no string table");
        return;
    }
    LoaderSrv loader;
    FXBrowser browser(nullptr, loader, pmtest::binPath().c_str());
    if (browser.itemCount() != 68) {
        state.SkipWithError("the effect samples are not all built");
        return;
    }
    browser.SetFormSize(GSize(kPaneWidth, 4 * 146));
    browser.Show();
    for (auto _ : state) {
        browser.layoutItems();
        // Rendering the pane's widget paints every item into the image.
        const QPixmap pixels = browser.Widget()->grab();
        benchmark::DoNotOptimize(pixels.cacheKey());
    }
}

void qtDrawsTheSamples(benchmark::State& state)
{
    std::vector<QImage> samples;
    for (int i = 0; i < 68; ++i) {
        char path[512];
        std::snprintf(path, sizeof path, "%s/Media/EffectThumbs/%03d.jpg", pmtest::binPath().c_str(), i);
        samples.emplace_back(QString::fromUtf8(path));
    }
    QImage pane(kPaneWidth, 4 * 146, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&pane);
        p.fillRect(pane.rect(), Qt::white);
        int x = 0, y = 0;
        for (const QImage& image : samples) {
            if (x > kPaneWidth - 134 - 15) {
                x = 0;
                y += 146;
            }
            p.drawImage(x, y, image);
            p.drawText(x, y + 146 - 14, 134, 14, Qt::AlignHCenter, QStringLiteral("Sample caption"));
            x += 134;
        }
        benchmark::DoNotOptimize(pane.bits());
    }
}

BENCHMARK(layoutAndRepaint)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(qtDrawsTheSamples)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace
