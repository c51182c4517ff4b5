// Printing a 24-megapixel picture on one page (into a PDF file at 600 dpi, the stand-in printer)
// through the print layout window in its single-picture mode, beside Qt's own PDF writer drawing
// the same pixels on a page of the same resolution.
#include "manage/print/TLayoutPrint.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Times one 6000 x 4000 picture printed as a PDF file two ways: BM_PrintCommand installs a printer
// provider that writes the file and, in each iteration, opens the layout window in its
// single-picture mode, checks that exactly one picture was placed and presses its print button,
// while BM_QtPdfWriter draws the same pixels through QPdfWriter at 600 dpi, fitted and centred on
// its page. Both read the picture built once by photo(), and both report the last file's size as
// the "bytes" counter before removing it.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A photo-like picture: smooth gradients with a little texture, so that the page's image
// compresses as a photo does.
PM::Picture& photo()
{
    // Built on the first call, outside any timed loop, and kept for the process, so both
    // benchmarks share the same pixels and neither pays for the fill.
    static PM::Picture* picture = [] {
        auto* p = new PM::Picture(GSize(kWidth, kHeight));
        PixMapARGB32* map = p->background()->pixMap();
        for (int y = 0; y < kHeight; ++y) {
            std::uint32_t* row = map->row(y);
            for (int x = 0; x < kWidth; ++x) {
                // The noise is the top 3 bits of a 32-bit hash, so 0 to 7; the & 0xFF wraps a
                // channel over 255, e.g. 254 + 7 becomes 5.
                const std::uint32_t noise = (std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u) >> 29;
                const std::uint32_t r = (x * 255 / kWidth + noise) & 0xFF, g = (y * 255 / kHeight + noise) & 0xFF,
                                    b = ((x + y) * 255 / (kWidth + kHeight)) & 0xFF;
                row[x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        }
        p->setFileName("photo.jpg");
        return p;
    }();
    return *picture;
}

std::string outputPath(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    // The process ID keeps concurrent runs apart; an unset or empty TMPDIR falls back to /tmp.
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/pm-bench-" + std::to_string(getpid()) + "-" + name;
}

void BM_PrintCommand(benchmark::State& state)
{
    PM::Picture& picture = photo();
    const std::string pdf = outputPath("print.pdf");
    // The previous provider is kept so that it can be put back after the loop.
    const pmvcl::PrinterProvider old = pmvcl::setPrinterProvider(pmvcl::pdfPrinterProvider(pdf));
    for (auto _ : state) {
        // A fresh window in each iteration, so its build and the picture's placement are part of
        // the timed work.
        TLayoutPrint print(nullptr);
        print.SinglePicture = true;
        print.PendingPicture = &picture;
        print.Show();
        if (print.Layout().Placed().size() != 1) {
            state.SkipWithError("the picture was not placed");
            break;
        }
        print.PrintButtonClick();
        print.Hide();
    }
    pmvcl::setPrinterProvider(old);
    // The file may be missing if the loop broke off before printing.
    if (std::filesystem::exists(pdf)) {
        state.counters["bytes"] = double(std::filesystem::file_size(pdf));
        std::filesystem::remove(pdf);
    }
}

void BM_QtPdfWriter(benchmark::State& state)
{
    PixMapARGB32* map = photo().background()->pixMap();
    // The QImage wraps the map's buffer without copying it; the stride of kWidth * 4 needs packed
    // rows, and RGB32 ignores alpha.
    const QImage image(reinterpret_cast<const uchar*>(map->data()), kWidth, kHeight, kWidth * 4,
                       QImage::Format_RGB32);
    const std::string pdf = outputPath("writer.pdf");
    for (auto _ : state) {
        // The writer is recreated in each iteration, and painter.end() finishes the file before it
        // is measured.
        QPdfWriter writer(QString::fromStdString(pdf));
        writer.setResolution(600);
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QRect page = painter.viewport();
        // The picture is fitted whole: for a 4800 x 7000 viewport the scale is min(0.8, 1.75) =
        // 0.8, giving 4800 x 3200 placed 1900 down.
        const double scale = std::min(double(page.width()) / kWidth, double(page.height()) / kHeight);
        const int w = int(kWidth * scale), h = int(kHeight * scale);
        painter.drawImage(QRect((page.width() - w) / 2, (page.height() - h) / 2, w, h), image);
        painter.end();
    }
    state.counters["bytes"] = double(std::filesystem::file_size(pdf));
    std::filesystem::remove(pdf);
}

BENCHMARK(BM_QtPdfWriter)->Name("anchor/QPdfWriter/24MP")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_PrintCommand)->Name("TLayoutPrint/24MP")->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace
