// A 300-dpi colour sheet of SANE's "test" device over its full area (200 x 200 mm) scanned
// through the TWAIN stand-in into a new picture (SANE's start, the source dialog, its Scan, the
// memory transfer, the packed bitmap, the picture) beside `scanimage` started fresh on the same
// device and settings writing the sheet to /dev/null (the anchor: within 1.3 times), and beside
// reading the same frame with sane_read alone on a device kept open; and the start-up of SANE and
// the source dialog alone, closed without scanning.
#include <benchmark/benchmark.h>

#include "manage/scan/PImport.h"
#include "model/picture/Picture.h"
#include "platform/vcl/Forms.h"
#include "tests/support/ScanWindow.h"
#include "ui/MainWindowServices.h"

#include <QApplication>
#include <QPushButton>

#include <sane/sane.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// One configuration folder for the process (SANE reads its place once).
const std::string& configured()
{
    static const std::string folder = [] {
        const std::string dir = (std::filesystem::temp_directory_path() / ("pm_scanbench_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/dll.conf") << "test\n";
        std::ofstream(dir + "/test.conf") << "number_of_devices 1\nmode Color\ndepth 8\nresolution 300\n"
                                             "test-picture \"Color pattern\"\ntl_x 0.0\ntl_y 0.0\nbr_x 200.0\nbr_y 200.0\n";
        setenv("SANE_CONFIG_DIR", dir.c_str(), 1);
        return dir;
    }();
    return folder;
}


// Opens the source with its dialog and presses scan (or, for start-up alone, close) until the
// scan has ended.
void runScans(benchmark::State& state, const char* button)
{
    configured();
    pmtest::ScanWindow window;
    std::unique_ptr<PM::Picture> picture;
    mainWindowServices().addPictureWindow = [&picture](PM::Picture* p) {
        picture.reset(p);
        return true;
    };
    for (auto _ : state) {
        bool finished = false;
        PImport import(window.Handle(), [&] {
            finished = true;
            window.running = false;
        });
        window.import = &import;
        window.running = true;
        if (!import.acquire()) {
            state.SkipWithError("the test device did not open");
            break;
        }
        QPushButton* scan = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "ScanSourceDialog" && w->isVisible())
                scan = w->findChild<QPushButton*>(button);
        if (!scan) {
            state.SkipWithError("no source dialog");
            break;
        }
        scan->click();
        while (!finished)
            QApplication::processEvents(QEventLoop::AllEvents);
        window.import = nullptr;
        if (std::string(button) == "close")
            continue;
        if (!picture) {
            state.SkipWithError("no picture");
            break;
        }
        state.counters["width"] = picture->size().width;
        picture.reset();
    }
    mainWindowServices().addPictureWindow = nullptr;
}

void BM_ScanThroughTwain(benchmark::State& state)
{
    runScans(state, "scan");
}
BENCHMARK(BM_ScanThroughTwain)->Unit(benchmark::kMillisecond)->UseRealTime();

// What of the scan is SANE's start-up and the source dialog: the same, closed without scanning.
void BM_SourceStartUpAlone(benchmark::State& state)
{
    runScans(state, "close");
}
BENCHMARK(BM_SourceStartUpAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same frame read with sane_read alone.
void BM_SaneReadAlone(benchmark::State& state)
{
    configured();
    SANE_Int version = 0;
    sane_init(&version, nullptr);
    SANE_Handle handle = nullptr;
    if (sane_open("test:0", &handle) != SANE_STATUS_GOOD) {
        state.SkipWithError("the test device did not open");
        sane_exit();
        return;
    }
    std::vector<SANE_Byte> buffer(64 * 1024);
    for (auto _ : state) {
        std::size_t total = 0;
        if (sane_start(handle) != SANE_STATUS_GOOD) {
            state.SkipWithError("no start");
            break;
        }
        SANE_Int got = 0;
        while (sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &got) == SANE_STATUS_GOOD)
            total += std::size_t(got);
        sane_cancel(handle);
        benchmark::DoNotOptimize(total);
    }
    sane_close(handle);
    sane_exit();
}
BENCHMARK(BM_SaneReadAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: SANE's own command-line scanner, started fresh for each sheet, on the same device
// and settings (the same configuration folder), writing the sheet as PNM to /dev/null.
void BM_ScanimageFresh(benchmark::State& state)
{
    configured();
    std::string program = "scanimage", device = "--device-name=test:0", format = "--format=pnm";
    char* argv[] = {program.data(), device.data(), format.data(), nullptr};
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("scanimage did not scan the test device");
            break;
        }
    }
}
BENCHMARK(BM_ScanimageFresh)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
