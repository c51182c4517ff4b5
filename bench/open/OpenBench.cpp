// Opening a 24-megapixel JPEG through the main window until its window's first paint, and saving
// it through the main window, each beside TurboJPEG doing the plain decode or encode of the same
// file and pixels.
#include "tests/support/BuildPaths.h"
#include "app/mainform/MainForm.h"
#include "bench/support/PhotoContent.h"
#include "bench/support/PhotoJpeg.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/session/SessionSrv.h"
#include "canvas/tools/ToolModeSrv.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinSrv.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/MemSrv.h"
#include "model/pixels/PixMapARGB32.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/Resources.h"

#include <QCoreApplication>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 6000, kHeight = 4000, kQuality = 75;

// Everything the main window stands on, made once.
struct World {
    World()
    {
        pmwin32::setResourceFolder(pmtest::binPath("/resources/"));
        guiContext().programFolder = pmtest::binPath("/").c_str();
        (void)loadStringTable(pmtest::binPath("/strings.txt").c_str());
        guiContext().loaderSrv = &loader;
        skins = std::make_unique<SkinSrv>();
        guiContext().skinSrv = skins.get();
        guiContext().parkingWindow = &parking;
        MainServices s;
        s.sessions = &sessions;
        s.toolModes = &toolModes;
        s.loader = &loader;
        window = std::make_unique<TMainForm>(nullptr, s);
        (void)window->StartDefaultSession();
        window->Show();

        const std::vector<std::uint32_t> pixels = photoWords(kWidth, kHeight);
        jpeg = photoJpeg(pixels, kWidth, kHeight, 90);
        std::ofstream(path, std::ios::binary).write(jpeg.data(), std::streamsize(jpeg.size()));
    }

    LoaderSrv loader;
    std::unique_ptr<SkinSrv> skins;
    TForm parking;
    PM::SessionSrv sessions;
    ToolModeSrv toolModes;
    std::unique_ptr<TMainForm> window;
    std::string jpeg;
    std::string path = "/tmp/bench_open_" + std::to_string(getpid()) + ".jpg";
    std::string savePath = "/tmp/bench_open_" + std::to_string(getpid()) + "_saved.jpg";
};

World& world()
{
    // Never torn down: at exit Qt's statics made while the rows ran (the offscreen clipboard's
    // data among them) go before a static world would, and the main window's teardown reaches
    // the clipboard. Only the files the rows wrote are removed.
    static World* const w = new World;
    static const struct RemoveFiles {
        ~RemoveFiles()
        {
            std::remove(w->path.c_str());
            std::remove(w->savePath.c_str());
        }
    } removeFiles;
    return *w;
}

void closeWindow(TPicFrame* frame)
{
    frame->CloseForm();
    QCoreApplication::processEvents();
}

// Opens the picture in a window and closes it again, each time; the first paint is timed with the
// open or not.
void openAndClose(benchmark::State& state, bool paintTimed)
{
    World& w = world();
    for (auto _ : state) {
        TPicFrame* frame = w.window->OpenImageFile(w.path.c_str());
        if (!frame) {
            state.SkipWithError("the picture did not open");
            return;
        }
        if (paintTimed)
            frame->Widget()->repaint();
        state.PauseTiming();
        if (!paintTimed)
            frame->Widget()->repaint();
        closeWindow(frame);
        state.ResumeTiming();
    }
    state.counters["MP"] = kWidth * kHeight / 1e6;
}

void BM_OpenImageFileUntilFirstPaint(benchmark::State& state)
{
    openAndClose(state, true);
}
BENCHMARK(BM_OpenImageFileUntilFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// The loader service alone, to tell its share of the open from the window's.
void BM_LoaderSrvLoad(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        PM::Picture* picture = nullptr;
        if (w.loader.load(w.path.c_str(), picture, 0, false, false, nullptr) != kLoadDone) {
            state.SkipWithError("the picture did not load");
            return;
        }
        delete picture;
    }
}
BENCHMARK(BM_LoaderSrvLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// The anchor: TurboJPEG decoding the same file into 32-bit pixels.
void BM_TurboJpegDecode(benchmark::State& state)
{
    World& w = world();
    // The pixels are made once: the anchor gets no page faults that a new picture's pixels cost.
    std::vector<unsigned char> pixels(std::size_t(kWidth) * kHeight * 4);
    tjhandle h = tjInitDecompress();
    for (auto _ : state) {
        std::ifstream in(w.path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        tjDecompress2(h, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), pixels.data(), kWidth, 0,
                      kHeight, TJPF_BGRX, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(h);
}
BENCHMARK(BM_TurboJpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// The loader service with the picture's pages left to the decoder's own page faults: the difference
// to BM_LoaderSrvLoad is what making them ready on another thread saves.
void BM_LoaderSrvLoadPagesNotWarmed(benchmark::State& state)
{
    MemSrv::setPrefaultEnabled(false);
    BM_LoaderSrvLoad(state);
    MemSrv::setPrefaultEnabled(true);
}
BENCHMARK(BM_LoaderSrvLoadPagesNotWarmed)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// The open without its first paint: the paint's share is the difference to the open row.
void BM_OpenImageFileWithoutPaint(benchmark::State& state)
{
    openAndClose(state, false);
}
BENCHMARK(BM_OpenImageFileWithoutPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// The picture loaded once for a saving row, or null (the row is then skipped).
std::unique_ptr<PM::Picture> loadedPicture(benchmark::State& state)
{
    PM::Picture* picture = nullptr;
    if (world().loader.load(world().path.c_str(), picture, 0, false, false, nullptr) != kLoadDone) {
        state.SkipWithError("the picture did not load");
        return nullptr;
    }
    return std::unique_ptr<PM::Picture>(picture);
}

void BM_SavePictureToFile(benchmark::State& state)
{
    World& w = world();
    const std::unique_ptr<PM::Picture> picture = loadedPicture(state);
    if (!picture)
        return;
    for (auto _ : state) {
        if (w.window->SavePictureToFile(*picture, w.savePath.c_str(), 5, false, false) != 0) {
            state.SkipWithError("the save failed");
            return;
        }
    }
}
BENCHMARK(BM_SavePictureToFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

// The anchor: TurboJPEG encoding the same pixels at the same quality and sampling, written out.
void BM_TurboJpegEncode(benchmark::State& state)
{
    World& w = world();
    const std::unique_ptr<PM::Picture> picture = loadedPicture(state);
    if (!picture)
        return;
    const PixMapARGB32* map = picture->background()->pixMap(false);
    tjhandle h = tjInitCompress();
    for (auto _ : state) {
        unsigned char* out = nullptr;
        unsigned long size = 0;
        tjCompress2(h, reinterpret_cast<const unsigned char*>(map->data()), kWidth, kWidth * 4, kHeight, TJPF_BGRX, &out,
                    &size, TJSAMP_444, kQuality, TJFLAG_ACCURATEDCT);
        std::ofstream(w.savePath, std::ios::binary).write(reinterpret_cast<char*>(out), std::streamsize(size));
        tjFree(out);
    }
    tjDestroy(h);
}
BENCHMARK(BM_TurboJpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace
