// Row-band parallel loops over the one worker pool of the program.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

// A fixed pool of worker threads, started on first use and sized by the hardware (one thread fewer
// than the processor count, since the calling thread works too). The environment variable
// PM_THREADS caps the number of threads a loop uses; PM_THREADS=1 keeps every loop on the calling
// thread.
//
// A loop splits its rows into bands. Which thread computes a band never changes what a row
// becomes, so the body must compute each row from its inputs alone; a body that carries state from
// row to row must recompute it exactly at the start of its band.
namespace GParallel {

// A call of (first, last) on a callable that outlives it; unlike std::function it never allocates,
// so that loops which promise to allocate nothing can run on the pool.
class RowsRef {
public:
    RowsRef() = default;
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, RowsRef>>>
    RowsRef(F&& f) // NOLINT: converts from any callable, like std::function
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* o, int first, int last) { (*static_cast<std::remove_reference_t<F>*>(o))(first, last); })
    {
    }
    void operator()(int first, int last) const { call_(object_, first, last); }
    explicit operator bool() const { return call_ != nullptr; }

private:
    void* object_ = nullptr;
    void (*call_)(void*, int, int) = nullptr;
};

// The processors this process may run on (its affinity), at least 1.
int processorCount();
// The threads a loop uses: PM_THREADS, else the processor count, unless setThreadCount says.
int threadCount();
// Sets the thread count of later loops (tests; a one-thread setting); 0 goes back to the default.
// A count above the pool's size still splits the work for that many threads; the pool's threads
// and the caller share the bands.
void setThreadCount(int threads);
// Work below this many pixels stays on the calling thread (default 65536); tests lower it to 0.
int64_t oneThreadThreshold();
void setOneThreadThreshold(int64_t pixels);

// body(first, last) computes rows [first, last); bands together cover [0, rows) once. progress(first,
// last), when given, runs on the calling thread after those rows are done, in row order, as the
// bands complete. pixels is the size of the work, for the one-thread threshold. The first exception
// thrown by any band is rethrown on the calling thread once the bands already started have ended;
// bands not yet started are then skipped.
// Allocates nothing but the pool itself, once.
void forRows(int rows, int64_t pixels, RowsRef body, RowsRef progress = {});

} // namespace GParallel
