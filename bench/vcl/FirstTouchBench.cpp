// The first fill of fresh window-sized memory, as a window's first paint does it: a back buffer of
// a main window's panel in ordinary heap memory (the anchor) against one in large pages, and a
// backing store's shared memory touched page by page (the anchor) against brought in at once.
// Every iteration takes memory nothing touched yet, as at the program's start.
#include "platform/vcl/PixelMemory.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

const QSize kPanel(983, 529);     // the editor's largest panel
const QSize kWindow(1024, 768);   // its main window

// Large blocks always come from a mapping of their own, never from memory a previous iteration
// touched (as the program's first large block does).
void freshHeapBlocks()
{
    static const bool set = mallopt(M_MMAP_THRESHOLD, 128 * 1024) != 0;
    (void)set;
}

void BM_BackBufferFirstFill_Heap(benchmark::State& state)
{
    freshHeapBlocks();
    for (auto _ : state) {
        QImage image(kPanel, QImage::Format_RGB32);
        image.fill(QColor(0xF0, 0xF0, 0xF0));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BackBufferFirstFill_Heap)->Unit(benchmark::kMillisecond);

void BM_BackBufferFirstFill_LargePages(benchmark::State& state)
{
    freshHeapBlocks();
    for (auto _ : state) {
        QImage image = pmvcl::newPixelImage(kPanel, QImage::Format_RGB32);
        image.fill(QColor(0xF0, 0xF0, 0xF0));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BackBufferFirstFill_LargePages)->Unit(benchmark::kMillisecond);

// A fresh shared mapping of a window's pixels, filled whole; populated first or not.
void storeFirstFill(benchmark::State& state, bool populate)
{
    const std::size_t bytes = std::size_t(kWindow.width()) * std::size_t(kWindow.height()) * 4;
    for (auto _ : state) {
        void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) {
            state.SkipWithError("no shared memory");
            return;
        }
        {
            QImage image(static_cast<uchar*>(memory), kWindow.width(), kWindow.height(), kWindow.width() * 4,
                         QImage::Format_RGB32);
            if (populate)
                pmvcl::populateRows(image, image.rect());
            image.fill(QColor(0xF0, 0xF0, 0xF0));
            benchmark::DoNotOptimize(image.constBits());
        }
        ::munmap(memory, bytes);
    }
}

void BM_StoreFirstFill_ByPage(benchmark::State& state)
{
    storeFirstFill(state, false);
}
BENCHMARK(BM_StoreFirstFill_ByPage)->Unit(benchmark::kMillisecond);

void BM_StoreFirstFill_Populated(benchmark::State& state)
{
    storeFirstFill(state, true);
}
BENCHMARK(BM_StoreFirstFill_Populated)->Unit(benchmark::kMillisecond);

} // namespace
