// A full-screen capture with the cursor into a picture (grab, cursor, the picture's pixels)
// beside Qt's own grab of the same area alone. Needs an X display (Xvfb at 1920 x 1080):
//   Xvfb :77 -screen 0 1920x1080x24 & DISPLAY=:77 QT_QPA_PLATFORM=xcb bench_capture
#include <benchmark/benchmark.h>

#include "libs/GCL/GSysUtils.h"
#include "manage/capture/CaptureClass.h"
#include "model/picture/Picture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <memory>

namespace {

bool onX11(benchmark::State& state)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    state.SkipWithError("needs an X display (QT_QPA_PLATFORM=xcb)");
    return false;
}

void BM_CaptureFullScreenWithCursor(benchmark::State& state)
{
    if (!onX11(state))
        return;
    CaptureClass capture(systemCaptureDesktop(0));
    CaptureParams params;
    params.hotkeyMode = false;
    params.timerSeconds = 1000;
    params.includeCursor = true;
    capture.setParams(params);
    for (auto _ : state) {
        std::unique_ptr<PM::Picture> picture(capture.grab());
        if (!picture) {
            state.SkipWithError("nothing grabbed");
            return;
        }
        benchmark::DoNotOptimize(picture.get());
    }
    const GSize size = screenSize();
    state.counters["pixels"] = double(size.width) * size.height;
}
BENCHMARK(BM_CaptureFullScreenWithCursor)->Unit(benchmark::kMillisecond);

// The anchor: Qt grabs the same area into an image.
void BM_QScreenGrabWindow(benchmark::State& state)
{
    if (!onX11(state))
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    const GSize size = screenSize();
    for (auto _ : state) {
        QImage image = screen->grabWindow(0, 0, 0, size.width, size.height).toImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_QScreenGrabWindow)->Unit(benchmark::kMillisecond);

} // namespace
