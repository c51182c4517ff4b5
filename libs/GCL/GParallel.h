// Row-band parallel loops over the one worker pool of the program.
#pragma once

#include <cstdint>
#include <functional>

// A fixed pool of worker threads, started on first use and sized by the hardware (one thread fewer
// than the processor count, since the calling thread works too). The environment variable
// PM_THREADS caps the number of threads a loop uses; PM_THREADS=1 keeps every loop on the calling
// thread.
//
// A loop splits its rows into bands. Which thread computes a band never changes what a row
// becomes, so the body must compute each row from its inputs alone; a body that carries state from
// row to row must recompute it exactly at the start of its band.
namespace GParallel {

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
void forRows(int rows, int64_t pixels, const std::function<void(int, int)>& body,
             const std::function<void(int, int)>& progress = {});

} // namespace GParallel
