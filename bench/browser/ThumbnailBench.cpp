// The browser's thumbnail work: a folder of 1,000 names of one 24-megapixel JPEG that carries a
// 160 x 120 Exif thumbnail made by our own writer, listed in the thumbnail view and the idle ticks
// run to the last thumbnail, beside TurboJPEG decoding the same 1,000 Exif thumbnails alone. A 1 ms
// probe timer reports the longest time the event loop went without serving it.
#include "imageio/exif/ExifUpkeep.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"
#include "ui/controls/FileDesc.h"
#include "ui/controls/FileListView.h"
#include "tests/support/BuildPaths.h"

#include <QCoreApplication>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kNames = 1000;
constexpr int kWidth = 5664, kHeight = 4248; // 24 megapixels, 4:3, so the thumbnail is 160 x 120

struct Fixture {
    std::string folder;
    // Where the Exif thumbnail lies in the file, and its length.
    std::size_t thumbOffset = 0, thumbLength = 0;
};

void put16(std::vector<std::uint8_t>& b, std::uint16_t v) { b.push_back(std::uint8_t(v)), b.push_back(std::uint8_t(v >> 8)); }
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) { put16(b, std::uint16_t(v)), put16(b, std::uint16_t(v >> 16)); }

// The picture, its Exif block with a thumbnail our writer regenerates from the pixels, and the
// folder of hard links to it; made once, removed at exit.
const Fixture& fixture()
{
    static const Fixture made = [] {
        Fixture f;
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-thumbs-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        f.folder = pattern;
        std::vector<std::uint32_t> pixels(std::size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[std::size_t(y) * kWidth + x] =
                    0xFF000000u | std::uint32_t(x * 255 / kWidth) << 16 | std::uint32_t(y * 255 / kHeight) << 8 | ((x ^ y) & 0xFF);
        const std::vector<std::uint8_t> jpeg = encodeJpegToMemory(pixels.data(), kWidth, kHeight, 85);
        const std::vector<std::uint32_t> tiny(16 * 12, 0xFF808080u);
        const std::vector<std::uint8_t> placeholder = encodeJpegToMemory(tiny.data(), 16, 12, 75);
        if (jpeg.size() < 4 || placeholder.empty())
            std::abort();

        // Little-endian TIFF: IFD0 with the orientation, IFD1 pointing at a placeholder thumbnail
        // that the writer then replaces by one sampled from the picture.
        std::vector<std::uint8_t> tiff = {'I', 'I', 0x2A, 0};
        put32(tiff, 8);
        put16(tiff, 1);
        put16(tiff, 0x0112), put16(tiff, 3), put32(tiff, 1), put32(tiff, 1);
        put32(tiff, 26);
        put16(tiff, 2);
        put16(tiff, 513), put16(tiff, 4), put32(tiff, 1), put32(tiff, 56);
        put16(tiff, 514), put16(tiff, 4), put32(tiff, 1), put32(tiff, std::uint32_t(placeholder.size()));
        put32(tiff, 0);
        tiff.insert(tiff.end(), placeholder.begin(), placeholder.end());
        const std::size_t segLen = 8 + tiff.size();
        auto* seg = static_cast<std::uint8_t*>(std::malloc(segLen));
        seg[0] = std::uint8_t(segLen >> 8), seg[1] = std::uint8_t(segLen);
        std::memcpy(seg + 2, "Exif\0\0", 6);
        std::memcpy(seg + 8, tiff.data(), tiff.size());
        f.thumbLength = std::size_t(updateExifSegment(&seg, pixels.data(), kWidth, kHeight, 0, true));
        if (f.thumbLength == 0)
            std::abort();
        const std::size_t newLen = std::size_t(seg[0]) << 8 | seg[1];
        // SOI, the APP1 marker, then the segment; the thumbnail ends it.
        f.thumbOffset = 2 + 2 + newLen - f.thumbLength;

        const std::string first = f.folder + "/picture 0.jpg";
        {
            std::ofstream out(first, std::ios::binary);
            out.write(reinterpret_cast<const char*>(jpeg.data()), 2);
            out.put(char(0xFF)).put(char(0xE1));
            out.write(reinterpret_cast<const char*>(seg), std::streamsize(newLen));
            out.write(reinterpret_cast<const char*>(jpeg.data()) + 2, std::streamsize(jpeg.size() - 2));
        }
        std::free(seg);
        for (int i = 1; i < kNames; ++i)
            std::filesystem::create_hard_link(first, f.folder + "/picture " + std::to_string(i) + ".jpg");
        // Made whole before the handler is registered, so it outlives the handler.
        static std::string removeAtExit;
        removeAtExit = f.folder;
        std::atexit([] { std::filesystem::remove_all(removeAtExit); });
        return f;
    }();
    return made;
}

// The list view set up as the image browser sets up its file list, in the thumbnail view.
void browserLike(TFileListView& v)
{
    v.SetBounds(0, 0, 800, 600);
    v.MultiSelect = true;
    v.SetViewStyle(vsIcon);
    v.SetThumbWidth(90);
    v.SetThumbHeight(74);
    v.SetThumbBorder(2);
    v.SetTypeFilter(7);
    v.SetSortForward(true);
    v.fileDescFactory = createFileDesc;
    v.SetThumbnailView(true);
    v.AttachHeader();
}

void BM_BrowserThumbnails(benchmark::State& state)
{
    static LoaderSrv loader;
    guiContext().loaderSrv = &loader;
    // The program's texts, as the browser has them: the listing's size texts come from them.
    if (!loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()))
        state.SkipWithError("the string table cannot be read");
    const Fixture& f = fixture();
    using Clock = std::chrono::steady_clock;
    double worstStallMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<TFileListView>();
        browserLike(*view);
        Clock::time_point last = Clock::now();
        QTimer probe;
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            worstStallMs = std::max(worstStallMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        });
        state.ResumeTiming();
        probe.start();
        last = Clock::now();
        view->SetPath(f.folder);
        while (view->ThumbnailLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const Clock::time_point end = Clock::now();
        worstStallMs = std::max(worstStallMs, std::chrono::duration<double, std::milli>(end - last).count());
        probe.stop();
        state.PauseTiming();
        int made = 0;
        for (int i = 0; i < view->Count(); ++i)
            if (FileDescBase* d = view->DescOf(view->Item(i)); d && d->preview)
                ++made;
        const bool whole = view->Count() == kNames && made == kNames;
        view.reset();
        if (!whole) {
            state.SkipWithError("not every picture was listed with its thumbnail");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["worst_stall_ms"] = worstStallMs;
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_BrowserThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

// The anchor: each file's Exif thumbnail read and decoded by TurboJPEG.
void BM_TurboJpegExifThumbnails(benchmark::State& state)
{
    const Fixture& f = fixture();
    tjhandle tj = tjInitDecompress();
    std::vector<unsigned char> bytes(f.thumbLength);
    std::vector<unsigned char> out(160 * 120 * 4);
    for (auto _ : state) {
        for (int i = 0; i < kNames; ++i) {
            const std::string path = f.folder + "/picture " + std::to_string(i) + ".jpg";
            const int fd = ::open(path.c_str(), O_RDONLY);
            const bool read = fd >= 0 && ::pread(fd, bytes.data(), bytes.size(), off_t(f.thumbOffset)) == ssize_t(bytes.size());
            if (fd >= 0)
                ::close(fd);
            int w = 0, h = 0, sub = 0, space = 0;
            if (!read || tjDecompressHeader3(tj, bytes.data(), bytes.size(), &w, &h, &sub, &space) != 0 || w != 160 ||
                h != 120 || tjDecompress2(tj, bytes.data(), bytes.size(), out.data(), w, 0, h, TJPF_BGRX, 0) != 0) {
                state.SkipWithError("a thumbnail did not decode");
                break;
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    tjDestroy(tj);
    state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_TurboJpegExifThumbnails)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
