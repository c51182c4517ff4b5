// A fresh program's first listing of a folder in the thumbnail view, as the image browser lists it
// in its shown window, for the thumbnail bench to start once per repetition. The Qt application is
// made first, as the editor has it before any browser opens; the clock starts after it and stops
// at the last thumbnail, so that the string table, the loader service's set-up, the window's first
// paint and every first use inside the listing are counted. Prints one line:
//   listing_ms=<ms> cpu_ms=<ms> worst_stall_ms=<ms> listed=<entries> thumbnails=<made>
// cpu_ms is the processor time the program's threads spent in the same span, which a busy machine
// disturbs less than the wall-clock time. With "--listings N" the folder is listed N times in
// fresh windows, one line each: the later ones tell what the first pays beyond a warm listing.
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GuiContext.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/QtApplication.h"
#include "platform/win32/Resources.h"
#include "tests/support/BuildPaths.h"
#include "ui/controls/Descriptions.h"
#include "ui/controls/FileDesc.h"
#include "ui/controls/FileListView.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

// The processor time of the whole program so far, in milliseconds.
double cpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// The list view set up as the image browser sets up its file list, in the thumbnail view, filling
// its window.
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

// Lists the folder in a fresh view until its last thumbnail; prints the line and answers whether
// every entry came with its thumbnail. A 1 ms probe timer measures the longest time the event loop
// went without serving it.
bool listOnce(const std::string& folder, Clock::time_point started, double startedCpuMs)
{
    double worstStallMs = 0;
    Clock::time_point last = Clock::now();
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const Clock::time_point now = Clock::now();
        worstStallMs = std::max(worstStallMs, msBetween(last, now));
        last = now;
    });
    probe.start();
    last = Clock::now();
    // The browser's window, shown, holding the view: each thumbnail made is drawn as it comes.
    TForm form;
    form.SetBounds(0, 0, 800, 600);
    auto view = std::make_unique<TFileListView>();
    browserLike(*view);
    view->SetParent(&form);
    form.Show();
    view->SetPath(folder);
    while (view->ThumbnailLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const Clock::time_point end = Clock::now();
    const double cpu = cpuMs() - startedCpuMs;
    worstStallMs = std::max(worstStallMs, msBetween(last, end));
    probe.stop();
    int made = 0;
    for (int i = 0; i < view->Count(); ++i)
        if (FileDescBase* d = view->DescOf(view->Item(i)); d && d->preview)
            ++made;
    std::printf("listing_ms=%.3f cpu_ms=%.3f worst_stall_ms=%.3f listed=%d thumbnails=%d\n", msBetween(started, end), cpu,
                worstStallMs, view->Count(), made);
    std::fflush(stdout);
    return made == view->Count() && made > 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [--listings N]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int listings = 1;
    if (argc >= 4 && std::strcmp(argv[2], "--listings") == 0)
        listings = std::max(1, std::atoi(argv[3]));
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!startQtApplication())
        return 2;
    // Where the editor's start put the program's bitmaps.
    pmwin32::setResourceFolder(pmtest::binPath("/resources/"));

    const Clock::time_point started = Clock::now();
    const double startedCpuMs = cpuMs();
    // The program's texts, as the browser has them: the listing's size texts come from them.
    if (!loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str())) {
        std::fprintf(stderr, "the string table cannot be read\n");
        return 1;
    }
    LoaderSrv loader;
    guiContext().loaderSrv = &loader;
    // The browser's store of the folders' descriptions, which every listed file asks.
    DescriptION descriptions;
    sharedDescriptions = &descriptions;
    bool whole = listOnce(folder, started, startedCpuMs);
    for (int i = 1; i < listings; ++i)
        whole = listOnce(folder, Clock::now(), cpuMs()) && whole;
    sharedDescriptions = nullptr;
    guiContext().loaderSrv = nullptr;
    return whole ? 0 : 1;
}
