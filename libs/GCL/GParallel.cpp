// Row-band parallel loops over the one worker pool of the program.
#include "libs/GCL/GParallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

std::atomic<int> g_threadCount{0};
std::atomic<int64_t> g_oneThreadThreshold{65536};

// The processors this process may run on: a program pinned to two cores by its affinity mask or
// its container runs two bands at a time, not one per processor of the machine.
int hardwareThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return std::min(n, 256);
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : int(std::min(n, 256u));
}

// PM_THREADS when it holds a count of at least 1, else the processor count.
int defaultThreads()
{
    static const int threads = [] {
        if (const char* text = std::getenv("PM_THREADS")) {
            char* end = nullptr;
            const long n = std::strtol(text, &end, 10);
            if (end != text && *end == '\0' && n >= 1)
                return int(std::min(n, 256L));
        }
        return hardwareThreads();
    }();
    return threads;
}

// One loop in progress: its bands are handed out in order to whoever asks first.
struct Job {
    GParallel::RowsRef body;
    int rows = 0;
    int bands = 0;
    int next = 0;     // the next band to hand out
    int claimed = 0;  // bands handed out
    int finished = 0; // bands handed out and ended
    int helpers = 0;  // pool threads working on a band of this job now
    int maxHelpers = 0;
    char done[1024] = {}; // bands are at most 4 x 256
    std::exception_ptr error;
    std::condition_variable ended;

    int first(int band) const { return int(int64_t(rows) * band / bands); }
};

class Pool {
public:
    explicit Pool(int workers)
    {
        jobs_.reserve(64); // loops running at once; more only grows the list
        threads_.reserve(size_t(workers));
        for (int i = 0; i < workers; ++i)
            threads_.emplace_back([this] { work(); });
    }

    ~Pool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    void run(Job& job, GParallel::RowsRef progress)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(&job);
        }
        wake_.notify_all();
        int reported = 0; // bands whose rows went to progress
        std::unique_lock lock(mutex_);
        for (;;) {
            if (job.next < job.bands) {
                const int band = job.next++;
                if (job.next == job.bands)
                    forget(job);
                runBand(job, band, lock);
            }
            // Report what is complete from the front, outside the lock.
            int upTo = reported;
            while (upTo < job.bands && job.done[size_t(upTo)])
                ++upTo;
            if (upTo > reported && progress && !job.error) {
                const int from = job.first(reported), to = job.first(upTo);
                reported = upTo;
                lock.unlock();
                progress(from, to);
                lock.lock();
                continue;
            }
            reported = upTo;
            if (job.next == job.bands) {
                if (job.finished == job.claimed)
                    break;
                job.ended.wait(lock);
            }
        }
        if (job.error)
            std::rethrow_exception(job.error);
    }

private:
    // Runs one band with the lock released; takes it back to record the end.
    void runBand(Job& job, int band, std::unique_lock<std::mutex>& lock)
    {
        ++job.claimed;
        lock.unlock();
        std::exception_ptr error;
        try {
            job.body(job.first(band), job.first(band + 1));
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        job.done[size_t(band)] = 1;
        ++job.finished;
        if (error && !job.error) {
            job.error = error;
            if (job.next < job.bands) {
                // Skip the bands nobody started yet.
                job.next = job.bands;
                forget(job);
            }
        }
    }

    void forget(Job& job) { jobs_.erase(std::remove(jobs_.begin(), jobs_.end(), &job), jobs_.end()); }

    void work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            Job* found = nullptr;
            wake_.wait(lock, [&] {
                for (Job* job : jobs_)
                    if (job->helpers < job->maxHelpers) {
                        found = job;
                        break;
                    }
                return stopping_ || found;
            });
            if (stopping_)
                return;
            Job& job = *found;
            const int band = job.next++;
            if (job.next == job.bands)
                forget(job);
            ++job.helpers;
            runBand(job, band, lock);
            --job.helpers;
            // Notified under the lock: the caller cannot leave (and end the job) before this.
            job.ended.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Job*> jobs_; // jobs with bands left to hand out
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

Pool& pool()
{
    static Pool instance(std::max(0, std::min(defaultThreads(), hardwareThreads()) - 1));
    return instance;
}

} // namespace

namespace GParallel {

int processorCount()
{
    return hardwareThreads();
}

int threadCount()
{
    const int set = g_threadCount.load(std::memory_order_relaxed);
    return set > 0 ? set : defaultThreads();
}

void setThreadCount(int threads)
{
    g_threadCount.store(std::max(0, threads), std::memory_order_relaxed);
}

int64_t oneThreadThreshold()
{
    return g_oneThreadThreshold.load(std::memory_order_relaxed);
}

void setOneThreadThreshold(int64_t pixels)
{
    g_oneThreadThreshold.store(std::max<int64_t>(0, pixels), std::memory_order_relaxed);
}

void forRows(int rows, int64_t pixels, RowsRef body,
             RowsRef progress)
{
    if (rows <= 0)
        return;
    const int threads = threadCount();
    if (threads <= 1 || rows == 1 || pixels < oneThreadThreshold()) {
        // Still in a few bands, so that a long loop shows its progress as it goes.
        const int bands = pixels < oneThreadThreshold() ? 1 : std::min(rows, 16);
        for (int band = 0; band < bands; ++band) {
            const int from = int(int64_t(rows) * band / bands), to = int(int64_t(rows) * (band + 1) / bands);
            body(from, to);
            if (progress)
                progress(from, to);
        }
        return;
    }
    Job job;
    job.body = body;
    job.rows = rows;
    job.bands = std::min(rows, std::max(16, threads * 4));
    job.maxHelpers = threads - 1;
    pool().run(job, progress);
}

} // namespace GParallel
