// One frame of the panorama dialog's preview while the user drags it: four 3000 x 4000 open
// pictures in a row, each overlapping its left neighbour by 300 columns, in a 1920 x 1080
// preview; a mouse step of the drag clamps the scroll, composes every row of the preview through
// the display-gamma tables and repaints it. At zoom steps -4 (1:8) and 0 (1:1). The budget is a
// frame at 120 Hz, 8 ms; beside it, one copy of the frame's pixels, the least any frame costs.
#include "bench/support/BenchSkins.h"
#include "dialogs/picture/TMergeImagesDialog.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "ui/MainWindowServices.h"
#include "ui/controls/CallbackPreview.h"
#include "ui/controls/FileListView.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 4000;
constexpr int kPictures = 4;
constexpr int kOverlap = 300;
constexpr int kPreviewWidth = 1920, kPreviewHeight = 1080;

struct Setup {
    Setup()
    {
        pmbench::skins();
        for (int k = 0; k < kPictures; ++k) {
            auto picture = std::make_unique<PM::Picture>(GSize(kWidth, kHeight));
            PixMapARGB32& map = *picture->background()->pixMap(false);
            for (int y = 0; y < kHeight; ++y) {
                std::uint32_t* row = map.row(y);
                for (int x = 0; x < kWidth; ++x)
                    row[x] = 0xFF000000u | std::uint32_t((x + 40 * k) & 0xFF) << 16 | std::uint32_t(y & 0xFF) << 8 |
                             std::uint32_t(60 * k);
            }
            pictures.push_back(std::move(picture));
        }
        mainWindowServices().allPictures = [this] {
            std::vector<PM::Picture*> all;
            for (auto& p : pictures)
                all.push_back(p.get());
            return all;
        };
        dialog = TMergeImagesDialog::Create(nullptr);
        dialog->Show();
        TFileListView& list = *dialog->ImgList();
        for (int k = 0; k < list.Count(); ++k) {
            list.Item(k)->SetSelected(true);
            dialog->AddSelectedItem();
        }
        for (std::size_t k = 1; k < TMergeImagesDialog::GetImageList().size(); ++k)
            TMergeImagesDialog::GetImageList()[k]->overlap = kOverlap;
        TCallbackPreview& preview = *dialog->Preview();
        preview.SetBounds(preview.Left(), preview.Top(), kPreviewWidth, kPreviewHeight);
    }
    std::vector<std::unique_ptr<PM::Picture>> pictures;
    std::unique_ptr<TMergeImagesDialog> dialog;
};

Setup& setup()
{
    static auto* s = new Setup;
    return *s;
}

void dragFrames(benchmark::State& state)
{
    TMergeImagesDialog& d = *setup().dialog;
    if (TMergeImagesDialog::GetImageList().size() != std::size_t(kPictures)) {
        state.SkipWithError("the row is not complete");
        return;
    }
    const int zoom = int(state.range(0));
    while (d.Zoom() < zoom)
        d.ZoomInButtonClick();
    while (d.Zoom() > zoom)
        d.ZoomOutButtonClick();
    TCallbackPreview& preview = *d.Preview();
    const TMouseMoveEvent& move = preview.OnMouseMove;
    move(&preview, ssLeft, 1000, 500);
    int x = 1000;
    for (auto _ : state) {
        x = x == 1000 ? 992 : 1000;
        move(&preview, ssLeft, x, 500);
    }
    state.counters["scrollX"] = d.ScrollX();
}
BENCHMARK(dragFrames)->Arg(-4)->Arg(0)->Unit(benchmark::kMillisecond);

void frameCopy(benchmark::State& state)
{
    std::vector<std::uint32_t> from(std::size_t(kPreviewWidth) * kPreviewHeight, 0xFF808080u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(frameCopy)->Unit(benchmark::kMillisecond);

} // namespace
