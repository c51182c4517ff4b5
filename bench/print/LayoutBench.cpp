// The print layout: six 12-megapixel file pictures laid out 2 x 3 on an A4 page printed into a
// 600-dpi PDF file through the layout's page printing, beside a plain QPainter on the same
// printer drawing each whole picture into its rectangle with smooth scaling; and a full repaint
// of a 1920 x 1080 preview that the six pictures fill (raster shown) beside QPainter::drawImage
// of the same areas into an image of that size.
#include "manage/print/LayoutPreview.h"
#include "manage/print/PrintLayout.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Printers.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kPictures = 6;

std::string outputPath(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/pm-bench-" + std::to_string(getpid()) + "-" + name;
}

// A photo-like picture: smooth gradients with a little texture.
void fillPhoto(std::uint32_t* pixels, int seed)
{
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint32_t noise = (std::uint32_t(x + seed) * 2654435761u ^ std::uint32_t(y) * 40503u) >> 29;
            const std::uint32_t r = (x * 255 / kWidth + noise) & 0xFF, g = (y * 255 / kHeight + noise) & 0xFF,
                                b = (std::uint32_t(seed) * 40 + noise) & 0xFF;
            pixels[std::size_t(y) * kWidth + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
}

// The layout with its six pictures placed in the 2 x 3 grid on the device; the pictures come
// from a header reader that delivers synthetic pixels for placeholder files.
struct SixPictures {
    explicit SixPictures(const TPageDevice* device)
    {
        layout.setPrinter(device);
        layout.OrderColumns = 2;
        layout.OrderLines = 3;
        const std::string path = outputPath("picture.jpg");
        std::ofstream(path) << "x";
        int seed = 0;
        const PrintLayout::HeaderReader reader = [&seed](const GString&, Thumbnail& info, bool withPixels, GSize,
                                                         std::uint32_t* pixels) {
            info.width = info.previewWidth = kWidth;
            info.height = info.previewHeight = kHeight;
            info.resolutionX = info.resolutionY = 300;
            info.bitsPerPixel = 24;
            if (withPixels)
                fillPhoto(pixels, seed);
            return true;
        };
        std::vector<PrintLayout::Placer> placers;
        for (int i = 0; i < kPictures; ++i)
            placers.push_back([&, i] {
                seed = i;
                return layout.PlaceFilePicture(reader, path, "", TPoint(0, 0), false);
            });
        layout.ArrangeSelected(placers, nullptr);
        std::filesystem::remove(path);
    }
    PrintLayout layout;
};

long maxResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void preparePrinter(TPrinter& printer, const std::string& pdf)
{
    printer.SetOutputFile(pdf);
    printer.SetResolution(600);
    printer.SetPaperSize(210, 297);
}

void BM_LayoutPrintPage(benchmark::State& state)
{
    const std::string pdf = outputPath("layout.pdf");
    TPrinter printer;
    preparePrinter(printer, pdf);
    SixPictures six(&printer.Page());
    if (six.layout.Placed().size() != kPictures) {
        state.SkipWithError("the pictures were not placed");
        return;
    }
    const long before = maxResidentKiB();
    for (auto _ : state)
        if (six.layout.PrintPage(&printer, "Layout", nullptr, nullptr, false) != PrintLayout::PrintResult::Printed)
            state.SkipWithError("printing failed");
    // What printing needed above the placed buffers, against one picture's 48 MB.
    state.counters["peakAboveMB"] = double(maxResidentKiB() - before) / 1024;
    state.counters["bytes"] = double(std::filesystem::file_size(pdf));
    std::filesystem::remove(pdf);
}

void BM_QPainterWholePictures(benchmark::State& state)
{
    const std::string pdf = outputPath("plain.pdf");
    TPrinter printer;
    preparePrinter(printer, pdf);
    SixPictures six(&printer.Page());
    std::vector<QImage> images;
    for (const auto& record : six.layout.Placed())
        images.emplace_back(record->pixels.get(), kWidth, kHeight, kWidth * 4, QImage::Format_RGB32);
    for (auto _ : state) {
        if (!printer.BeginDoc("Plain")) {
            state.SkipWithError("no document");
            break;
        }
        QPainter& painter = *printer.Painter();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        for (std::size_t i = 0; i < images.size(); ++i) {
            const TRect& r = six.layout.Placed()[i]->rect;
            painter.drawImage(QRect(r.Left, r.Top, r.Width() + 1, r.Height() + 1), images[i]);
        }
        printer.EndDoc();
    }
    state.counters["bytes"] = double(std::filesystem::file_size(pdf));
    std::filesystem::remove(pdf);
}

// A page of 600 dpi whose preview fills 1920 x 1080.
TPageImage printerPage()
{
    return TPageImage(4960, 7016, 600);
}

void BM_PreviewRepaint(benchmark::State& state)
{
    TPageImage page = printerPage();
    SixPictures six(&page);
    TForm form;
    form.SetBounds(0, 0, 1920, 1080);
    TLayoutPreview preview(six.layout);
    preview.SetParent(&form);
    preview.SetBounds(0, 0, 1920, 1080);
    form.Show();
    preview.FitPage();
    // Zoomed in until the page is wider than the view: the pictures fill it.
    preview.ZoomIn();
    preview.ZoomIn();
    six.layout.RasterShow = true;
    TPaintBox& box = *preview.PaintBox();
    for (auto _ : state) {
        preview.InvalidateView();
        box.Update();
    }
}

void BM_QPainterDrawImageAreas(benchmark::State& state)
{
    TPageImage page = printerPage();
    SixPictures six(&page);
    std::vector<QImage> images;
    for (const auto& record : six.layout.Placed())
        images.emplace_back(record->pixels.get(), kWidth, kHeight, kWidth * 4, QImage::Format_RGB32);
    QImage target(1920, 1080, QImage::Format_RGB32);
    // The six pictures at the preview's scale, filling the image as in the preview's view.
    const double scale = 4.0 * 1080 / 7016;
    for (auto _ : state) {
        QPainter painter(&target);
        painter.fillRect(target.rect(), Qt::white);
        painter.translate(-1920 / 2, -1080 / 2);
        for (std::size_t i = 0; i < images.size(); ++i) {
            const TRect& r = six.layout.Placed()[i]->rect;
            painter.drawImage(QRectF(r.Left * scale, r.Top * scale, r.Width() * scale, r.Height() * scale), images[i]);
        }
    }
}

BENCHMARK(BM_QPainterWholePictures)->Name("anchor/QPainter/sixPictures")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_LayoutPrintPage)->Name("PrintLayout::PrintPage/sixPictures")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_QPainterDrawImageAreas)->Name("anchor/QPainter/previewAreas")->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_PreviewRepaint)->Name("TLayoutPreview/repaint1920x1080")->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace
