// The free-rotation preview: a 6000 x 4000 picture with a second layer rendered into a 600 x 600
// preview for each new angle (rows and repaint), beside QPainter drawing both layers turned and
// shrunk the same way into a 600 x 600 image, nearest pixel.
#include "dialogs/picture/TRotateDialog.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "ui/controls/CallbackPreview.h"

#include <QImage>
#include <QPainter>
#include <QTransform>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Times the rotation dialog's preview for a new angle against QPainter drawing the same two layers
// turned and shrunk into a 600 x 600 image. world() builds, once, a gradient background with a
// 3000 x 2000 layer of one colour placed at (1500, 1000) above it, then opens the dialog on that
// picture and resizes it so that its preview is 600 x 600. The dialog benchmark checks that size
// before stepping the angle; the anchor reads the same pixel maps and the layer's position.
constexpr int kWidth = 6000, kHeight = 4000, kPreview = 600;

struct World {
    World() : picture(GSize(kWidth, kHeight))
    {
        PixMapARGB32& back = *picture.background()->pixMap(false);
        for (int y = 0; y < kHeight; ++y) {
            std::uint32_t* row = back.row(y);
            for (int x = 0; x < kWidth; ++x)
                row[x] = 0xFF000000u | std::uint32_t(x * 255 / kWidth) << 16 | std::uint32_t(y * 255 / kHeight) << 8 | 0x40;
        }
        // The layer's pixels are filled with alpha 0x80, so it blends over the background in both
        // benchmarks.
        auto* object = new PM::Object(GPoint(0, 0), GSize(3000, 2000), &picture);
        object->pixMap(false)->fill(0x80FF8000u);
        (void)picture.insertLayer(object, 1);
        object->setPosition(GPoint(1500, 1000), false);
        dialog = std::make_unique<TRotateDialog>(nullptr, &picture);
        const TCallbackPreview& preview = *dialog->Preview();
        // The form changes by the preview's shortfall, e.g. a 400-wide preview in a 700-wide form
        // asks for 900; the size is checked again before timing.
        dialog->SetFormSize(GSize(dialog->Width() + kPreview - preview.Width(), dialog->Height() + kPreview - preview.Height()));
        dialog->Show();
    }

    PM::Picture picture;
    std::unique_ptr<TRotateDialog> dialog;
};

World& world()
{
    // Shared by both benchmarks and built on the first call, outside their timed loops.
    static World w;
    return w;
}

void BM_RotationPreviewAngleChange(benchmark::State& state)
{
    World& w = world();
    if (w.dialog->Preview()->Width() != kPreview || w.dialog->Preview()->Height() != kPreview) {
        state.SkipWithError("the preview is not 600 x 600");
        return;
    }
    int angle = 0;
    for (auto _ : state) {
        // Cycles 1 to 359 and back to 1, never 0, so each iteration asks for a new angle.
        angle = angle % 359 + 1;
        w.dialog->Angle = angle;
        w.dialog->ShowAngle();
    }
}
BENCHMARK(BM_RotationPreviewAngleChange)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// The anchor: both layers turned about the picture's centre, shrunk to fit, drawn nearest pixel.
void BM_QPainterRotatedLayers(benchmark::State& state)
{
    World& w = world();
    const PixMapARGB32& back = *w.picture.background()->pixMap(false);
    const PM::Layer& layer = *w.picture.layer(1);
    const PixMapARGB32& top = *layer.pixMap(false);
    // No stride is given, so rows are taken as width * 4 bytes; ARGB32 keeps the layer's alpha for
    // blending.
    const QImage backImage(reinterpret_cast<const uchar*>(back.data()), kWidth, kHeight, QImage::Format_ARGB32);
    const QImage topImage(reinterpret_cast<const uchar*>(top.data()), top.width(), top.height(), QImage::Format_ARGB32);
    QImage target(kPreview, kPreview, QImage::Format_RGB32);
    int angle = 0;
    for (auto _ : state) {
        angle = angle % 359 + 1;
        const double a = angle * M_PI / 180.0;
        // The turned picture's bounding box: at 45 degrees both sides are about 7071, so k is 598
        // / 7071, about 0.085; at 0 degrees k is 598 / 6000.
        const double bw = std::abs(std::cos(a)) * kWidth + std::abs(std::sin(a)) * kHeight;
        const double bh = std::abs(std::sin(a)) * kWidth + std::abs(std::cos(a)) * kHeight;
        const double k = std::min((kPreview - 2) / bw, (kPreview - 2) / bh);
        QPainter p(&target);
        p.fillRect(target.rect(), Qt::black);
        // Points meet these steps last first: centred on the origin, scaled, turned, then moved to
        // the image's centre.
        QTransform t;
        t.translate(kPreview / 2.0, kPreview / 2.0);
        t.rotate(angle);
        t.scale(k, k);
        t.translate(-kWidth / 2.0, -kHeight / 2.0);
        p.setTransform(t);
        // No smooth-transform hint is set, so drawing samples the nearest pixel, as the preview
        // does.
        p.drawImage(0, 0, backImage);
        p.drawImage(layer.position().x, layer.position().y, topImage);
    }
}
BENCHMARK(BM_QPainterRotatedLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace
