// Doing, undoing and redoing whole-picture operations on a 12-megapixel picture, next to plain
// write and read of the same bytes on the same disk.
#include "model/undo/Action.h"
#include "model/picture/Layer.h"
#include "model/undo/ModalSession.h"
#include "model/undo/PicOp.h"
#include "model/undo/ops/PicOpRotatePicture90.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GString.h"
#include "libs/GCL/GTmpFileStream.h"

#include "bench/support/BenchRun.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kFillSide = 1000;

// Fills a rectangle of the background; undone from a backup of the rectangle.
class FillRectOp : public BackupLayerPicOp {
public:
    FillRectOp(PM::Picture* picture, const ClipRect& rect, const GColor& colour)
        : BackupLayerPicOp(picture, 0), rect_(rect), colour_(colour) {}
    ClipRect targetRect() const override { return rect_; }
    bool changesPixels() const override { return true; }
    bool changesAlpha() const override { return true; }
    bool execute() override
    {
        layer()->pixMap(false)->fillRect(GRect(rect_.left, rect_.top, rect_.right, rect_.bottom), colour_);
        return true;
    }

private:
    ClipRect rect_;
    GColor colour_;
};

class OneOp : public CompoundPictureAction {
public:
    OneOp(PM::Picture* picture, PicOp* op) : CompoundPictureAction(picture), op_(op) {}
    ~OneOp() override { delete op_; }
    GString name() const override { return GString("bench"); }
    bool buildOps() override
    {
        PicOp* op = op_;
        op_ = nullptr;
        return addOp(op);
    }

private:
    PicOp* op_;
};

std::unique_ptr<PM::Picture> makePicture()
{
    auto p = std::make_unique<PM::Picture>(GSize(kWidth, kHeight));
    p->background()->fill(GColor(40, 80, 120, 255));
    if (!p->startDefaultSession())
        return nullptr;
    return p;
}

double residentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Seconds to write `writes` chunks of `bytes` and read `reads` of them back with plain write and
// read, in the folder where the undo backups live.
double plainIoSeconds(size_t bytes, int writes, int reads)
{
    const std::string path = GTmpFileStream::createTempName().c_str();
    std::vector<char> buffer(bytes, 7);
    const auto start = std::chrono::steady_clock::now();
    for (int w = 0; w < writes; ++w) {
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_RDWR, 0600);
        if (fd < 0)
            return 0;
        if (::write(fd, buffer.data(), bytes) != static_cast<ssize_t>(bytes))
            std::perror("write");
        if (w < reads) {
            ::lseek(fd, 0, SEEK_SET);
            if (::read(fd, buffer.data(), bytes) != static_cast<ssize_t>(bytes))
                std::perror("read");
        }
        ::close(fd);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ::unlink(path.c_str());
    return seconds;
}

// Seconds to write `count` new files of `bytes`, read each back, close and delete it, in the
// folder where the undo backups live.
double freshFilesIoSeconds(size_t bytes, int count)
{
    const std::string base = GTmpFileStream::createTempName().c_str();
    std::vector<char> buffer(bytes, 7);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string path = base + std::to_string(i);
        const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
        if (fd < 0)
            return 0;
        if (::write(fd, buffer.data(), bytes) != static_cast<ssize_t>(bytes))
            std::perror("write");
        ::lseek(fd, 0, SEEK_SET);
        if (::read(fd, buffer.data(), bytes) != static_cast<ssize_t>(bytes))
            std::perror("read");
        ::close(fd);
        ::unlink(path.c_str());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One round: do, undo and redo the action, then drop it.
template <class MakeAction>
void runRounds(benchmark::State& state, MakeAction make, size_t backupBytes, int writes, int reads)
{
    auto picture = makePicture();
    if (!picture) {
        state.SkipWithError("no picture");
        return;
    }
    const double before = residentMiB();
    double held = 0;
    double plain = 0;
    for (auto _ : state) {
        if (!picture->addAction(make(picture.get())) || !picture->undo() || !picture->redo()) {
            state.SkipWithError("undo round failed");
            return;
        }
        held = residentMiB() - before;
        state.PauseTiming();
        (void)picture->undo();
        picture->currentModalSession()->redoList().clear();
        if (backupBytes > 0)
            plain += plainIoSeconds(backupBytes, writes, reads);
        state.ResumeTiming();
    }
    state.counters["heldMiB"] = held;
    state.counters["peakMiB"] = peakMiB();
    state.counters["backupMiB"] = static_cast<double>(backupBytes) * writes / (1 << 20);
    if (backupBytes > 0) {
        state.counters["plainIO_ms"] = benchmark::Counter(plain * 1000, benchmark::Counter::kAvgIterations);
    }
}

void BM_QuarterTurnDoUndoRedo(benchmark::State& state)
{
    // A quarter turn computes its inverse: it keeps no backup at all.
    runRounds(
        state, [](PM::Picture* p) { return new OneOp(p, new PicOpRotatePicture90(p, true)); }, 0, 0, 0);
    // For scale: what saving and restoring the whole picture (pixels and selection) once would cost.
    state.counters["wholeSnapshotIO_ms"] =
        plainIoSeconds(static_cast<size_t>(kWidth) * kHeight * 5, 1, 1) * 1000;
}

void BM_FillRect1000DoUndoRedo(benchmark::State& state)
{
    // Doing saves the rectangle (one write); undoing and redoing each save the present rectangle
    // and read the saved one (two writes, two reads).
    runRounds(
        state,
        [](PM::Picture* p) {
            return new OneOp(p, new FillRectOp(p, ClipRect(1500, 1000, 1500 + kFillSide, 1000 + kFillSide),
                                               GColor(200, 10, 10, 255)));
        },
        static_cast<size_t>(kFillSide) * kFillSide * 4, 3, 2);
}

void BM_UndoRedoThroughLongHistory(benchmark::State& state)
{
    // A history far longer than the files kept open: undoing and redoing it reopens each parked
    // backup by name. Each step saves a 256 x 256 rectangle; the anchor moves the same bytes with
    // plain write and read, each step in a file of its own.
    constexpr int kSteps = 400;
    constexpr int kSide = 256;
    const size_t bytes = static_cast<size_t>(kSide) * kSide * 4;
    auto picture = makePicture();
    if (!picture) {
        state.SkipWithError("no picture");
        return;
    }
    double plain = 0;
    int openFiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kSteps; ++i) {
            const int x = (i * 97) % (kWidth - kSide), y = (i * 61) % (kHeight - kSide);
            if (!picture->addAction(new OneOp(picture.get(), new FillRectOp(picture.get(), ClipRect(x, y, x + kSide, y + kSide),
                                                                           GColor(uint8_t(i), 10, 10, 255))))) {
                state.SkipWithError("filing failed");
                return;
            }
        }
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i)
            if (!picture->undo()) {
                state.SkipWithError("undo failed");
                return;
            }
        for (int i = 0; i < kSteps; ++i)
            if (!picture->redo()) {
                state.SkipWithError("redo failed");
                return;
            }
        state.PauseTiming();
        openFiles = GTmpFileStream::openFileCount();
        picture->currentModalSession()->undoList().clear();
        picture->currentModalSession()->redoList().clear();
        // Undo and redo each write the present rectangle to a new file and read the saved one.
        plain += freshFilesIoSeconds(bytes, 2 * kSteps);
        state.ResumeTiming();
    }
    state.counters["openFiles"] = openFiles;
    state.counters["plainIO_ms"] = benchmark::Counter(plain * 1000, benchmark::Counter::kAvgIterations);
}

} // namespace

BENCHMARK(BM_QuarterTurnDoUndoRedo)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_FillRect1000DoUndoRedo)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
BENCHMARK(BM_UndoRedoThroughLongHistory)->Unit(benchmark::kMillisecond)->Apply(benchrun::repeatedRows);
