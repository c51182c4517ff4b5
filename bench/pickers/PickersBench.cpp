// A full paint of the colour wheel (129 x 129), the colour rectangle (129 x 129) and the
// combination picker (131 x 131), and a marker move on each, beside QPainter::fillRect of an
// image of the same size (the anchor). Budget: 2 ms each, a quarter of an 8 ms frame. And the
// gradient previews: a 148 x 16 grid cell and the 505 x 52 editing strip of a seven-stop gradient
// with transparent stops (budget 1 ms each), beside QPainter filling the same area with a
// QLinearGradient of the same stops.
#include <benchmark/benchmark.h>

#include "platform/vcl/Forms.h"
#include "platform/vcl/Paint.h"
#include "ui/controls/ColorCombination.h"
#include "ui/controls/ColorWheel.h"
#include "ui/Gradients.h"

#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <string>
#include <type_traits>

namespace {

template <class Picker>
struct Shown {
    TForm form;
    Picker picker;
    explicit Shown(int side)
    {
        form.SetBounds(0, 0, 300, 300);
        picker.SetBounds(10, 10, side, side);
        picker.SetParent(&form);
        form.Show();
        QCoreApplication::processEvents();
    }
};

template <class Picker>
void fullPaint(benchmark::State& state)
{
    const int side = int(state.range(0));
    Shown<Picker> s(side);
    for (auto _ : state) {
        InvalidateRect(s.picker.Handle(), nullptr, false);
        UpdateWindow(s.picker.Handle());
    }
    state.SetLabel(std::to_string(side) + " x " + std::to_string(side));
}

template <class Picker>
void markerMove(benchmark::State& state)
{
    Shown<Picker> s(int(state.range(0)));
    float hue = 0;
    for (auto _ : state) {
        hue = hue >= 350 ? 0 : hue + 10;
        // the same brightness (and for the rectangle the same hue): only the markers move
        if constexpr (std::is_same_v<Picker, TColorRect>)
            s.picker.SetHSB(0, hue / 360, 1 - hue / 720);
        else if constexpr (std::is_same_v<Picker, TColorWheel>)
            s.picker.SetHSB(hue, 0.8f, 1);
        else
            s.picker.SetHSB(0, hue / 360, 1);
        UpdateWindow(s.picker.Handle());
    }
}

} // namespace

static void BM_WheelPaint(benchmark::State& state) { fullPaint<TColorWheel>(state); }
static void BM_RectPaint(benchmark::State& state) { fullPaint<TColorRect>(state); }
static void BM_CombinationPaint(benchmark::State& state) { fullPaint<TColorCombination>(state); }
static void BM_WheelMarkerMove(benchmark::State& state) { markerMove<TColorWheel>(state); }
static void BM_RectMarkerMove(benchmark::State& state) { markerMove<TColorRect>(state); }
static void BM_CombinationMarkerMove(benchmark::State& state) { markerMove<TColorCombination>(state); }
BENCHMARK(BM_WheelPaint)->Arg(129)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectPaint)->Arg(129)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CombinationPaint)->Arg(131)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WheelMarkerMove)->Arg(129)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RectMarkerMove)->Arg(129)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CombinationMarkerMove)->Arg(131)->Unit(benchmark::kMicrosecond);

static void BM_QPainterFillRect(benchmark::State& state)
{
    const int side = int(state.range(0));
    QImage image(side, side, QImage::Format_RGB32);
    int shade = 0;
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(shade, 255 - shade, 128));
        shade = (shade + 1) & 0xFF;
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QPainterFillRect)->Arg(129)->Arg(131)->Unit(benchmark::kMicrosecond);

namespace {

// Seven stops, two of them partly transparent.
Gradient* sampleGradient()
{
    auto* g = new Gradient;
    g->name = "bench";
    const std::uint32_t stops[7][2] = {{0, 0x000000FF},      {0x2AAA, 0x8000FFFF}, {0x5555, 0x0000FF00}, {0x8000, 0x00FFFF00},
                                       {0xAAAA, 0xFFFF0000}, {0xD555, 0x00FF00FF}, {0xFFFF, 0x000000FF}};
    GradientStop** tail = &g->first;
    for (const auto& s : stops) {
        *tail = new GradientStop{s[0], 0x6000, s[1], 0, nullptr};
        tail = &(*tail)->next;
    }
    return g;
}

} // namespace

static void BM_GradientDraw(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    Gradients library(static_cast<const Gradients*>(nullptr));
    library.append(sampleGradient());
    TBitmap target;
    target.SetSize(w, h);
    GammaTables gamma;
    buildGammaTables(gamma, true, 2.2, 2.2, 2.2);
    for (auto _ : state) {
        library.draw(0, target.Canvas()->Handle(), 0, 0, w, h, &gamma);
        benchmark::DoNotOptimize(target.ScanLine(0));
    }
}
BENCHMARK(BM_GradientDraw)->Args({148, 16})->Args({505, 52})->Unit(benchmark::kMicrosecond);

static void BM_QPainterLinearGradient(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    QImage image(w, h, QImage::Format_RGB32);
    QLinearGradient ramp(0, 0, w, 0);
    const QColor colours[7] = {Qt::red, QColor(255, 255, 0, 127), Qt::green, Qt::cyan, QColor(0, 0, 255, 0), Qt::magenta, Qt::red};
    for (int i = 0; i < 7; ++i)
        ramp.setColorAt(i / 6.0, colours[i]);
    for (auto _ : state) {
        QPainter p(&image);
        p.fillRect(image.rect(), ramp);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QPainterLinearGradient)->Args({148, 16})->Args({505, 52})->Unit(benchmark::kMicrosecond);
