// The row-band parallel loop: every row once, progress in order on the caller, failures carried back.
#include "libs/GCL/GParallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sched.h>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Restores the default thread count and threshold after each test.
class GParallelTest : public ::testing::Test {
protected:
    // Each test changes process-wide settings through static setters, so without this a later test
    // would inherit another test's thread count or threshold.
    void TearDown() override
    {
        GParallel::setThreadCount(0);
        GParallel::setOneThreadThreshold(65536);
    }
};

TEST_F(GParallelTest, EveryRowOnceAndProgressInOrderOnTheCaller)
{
    // With a threshold of zero no pixel count falls below it, so even the one-row case may be
    // spread over threads.
    GParallel::setOneThreadThreshold(0);
    const std::thread::id caller = std::this_thread::get_id();
    for (int threads : {1, 2, 3, 8}) {
        for (int rows : {1, 2, 7, 33, 1000}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << rows << " rows");
            GParallel::setThreadCount(threads);
            // One counter per row, zeroed by the trailing parentheses; they are atomic because
            // bands on different threads bump them at the same time.
            std::unique_ptr<std::atomic<int>[]> hits(new std::atomic<int>[size_t(rows)]());
            std::vector<std::pair<int, int>> reports;
            bool reportsOnCaller = true;
            // The second argument is the pixel count that forRows weighs against the threshold;
            // the first lambda does the rows of a band and the second reports progress.
            GParallel::forRows(
                rows, 1 << 20,
                [&](int first, int last) {
                    // An ASSERT inside a lambda only returns from that lambda, so a malformed band
                    // skips its rows and the per-row check after the loop then reports them.
                    ASSERT_LE(0, first);
                    ASSERT_LT(first, last);
                    ASSERT_LE(last, rows);
                    for (int y = first; y < last; ++y)
                        hits[size_t(y)].fetch_add(1);
                },
                [&](int first, int last) {
                    // The flag is folded with &&, so one report made on any other thread turns it
                    // false for good.
                    reportsOnCaller = reportsOnCaller && std::this_thread::get_id() == caller;
                    // Progress comes after the rows it names are done.
                    for (int y = first; y < last; ++y)
                        EXPECT_EQ(1, hits[size_t(y)].load());
                    // The vector has no lock; the test relies on every report being made on the
                    // caller, which reportsOnCaller checks.
                    reports.emplace_back(first, last);
                });
            for (int y = 0; y < rows; ++y)
                EXPECT_EQ(1, hits[size_t(y)].load()) << "row " << y;
            EXPECT_TRUE(reportsOnCaller);
            // Together with the next checks, the reports must tile [0, rows) in order without gap
            // or overlap: for 7 rows, (0,3),(3,7) passes, while (0,3),(4,7) fails at the second
            // report.
            ASSERT_FALSE(reports.empty());
            EXPECT_EQ(0, reports.front().first);
            EXPECT_EQ(rows, reports.back().second);
            for (size_t i = 1; i < reports.size(); ++i)
                EXPECT_EQ(reports[i - 1].second, reports[i].first);
        }
    }
}

TEST_F(GParallelTest, SmallWorkAndOneThreadStayOnTheCaller)
{
    const std::thread::id caller = std::this_thread::get_id();
    struct Case {
        int threads;
        int64_t threshold, pixels;
    };
    // The first case has 8 threads but 65535 pixels, one below the threshold of 65536; the second
    // has 2^24 pixels over a zero threshold but only one thread. Either way every band must run on
    // the caller.
    for (const Case c : {Case{8, 65536, 65535}, Case{1, 0, 1 << 24}}) {
        GParallel::setThreadCount(c.threads);
        GParallel::setOneThreadThreshold(c.threshold);
        // Atomic because, if the loop did spread, the lambda would set it from other threads.
        std::atomic<bool> elsewhere{false};
        GParallel::forRows(64, c.pixels, [&](int, int) {
            if (std::this_thread::get_id() != caller)
                elsewhere = true;
        });
        EXPECT_FALSE(elsewhere) << c.threads << " threads, " << c.pixels << " pixels";
    }
}

TEST_F(GParallelTest, TheProcessorCountIsWhatTheAffinityMaskAllows)
{
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    // CPU_COUNT counts the processors set in the mask this process may run on.
    const int allowed = CPU_COUNT(&saved);
    EXPECT_EQ(GParallel::processorCount(), allowed);
    if (allowed < 2)
        GTEST_SKIP() << "one processor";
    // Pinned to one of its processors, the process counts one, not every processor of the machine.
    int first = 0;
    // Finds the lowest allowed processor; the loop ends because at least two are set here.
    while (!CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int pinned = GParallel::processorCount();
    // The mask is restored before the expectation, so the process is not left pinned whatever the
    // result.
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(pinned, 1);
}

TEST_F(GParallelTest, BandsRunAtTheSameTimeOnSeveralThreads)
{
    if (GParallel::processorCount() < 2)
        GTEST_SKIP() << "one processor";
    GParallel::setOneThreadThreshold(0);
    GParallel::setThreadCount(2);
    // The first band waits until a second thread is inside a band: only a loop that really runs
    // bands side by side ends without the time-out.
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::thread::id> inside;
    bool together = false;
    GParallel::forRows(16, 1 << 20, [&](int, int) {
        std::unique_lock lock(mutex);
        inside.insert(std::this_thread::get_id());
        changed.notify_all();
        // Only a band that enters while together is still false waits, and wait_for releases the
        // lock, letting a band on another thread insert its id and notify. Once together is true,
        // later bands leave at once. If every band ran on one thread, inside would keep one id and
        // the wait would return false after 20 seconds.
        if (!together)
            together = changed.wait_for(lock, std::chrono::seconds(20), [&] { return inside.size() >= 2; });
    });
    EXPECT_TRUE(together);
}

TEST_F(GParallelTest, ABandsExceptionReachesTheCallerAfterTheOthersEnd)
{
    GParallel::setOneThreadThreshold(0);
    for (int threads : {1, 3, 8}) {
        GParallel::setThreadCount(threads);
        // running counts bands currently inside the body; every band, the throwing one included,
        // decrements it before leaving.
        std::atomic<int> running{0}, leftRunning{0};
        EXPECT_THROW(GParallel::forRows(100, 1 << 20,
                                        [&](int first, int) {
                                            running.fetch_add(1);
                                            // Only the band that starts at row 0 throws; the first
                                            // test shows that some band always begins there,
                                            // whatever the thread count.
                                            if (first == 0) {
                                                running.fetch_sub(1);
                                                throw std::runtime_error("refused");
                                            }
                                            running.fetch_sub(1);
                                        }),
                     std::runtime_error)
            << threads << " threads";
        // Read as soon as forRows has thrown: a band still running at that moment would leave the
        // count above zero.
        leftRunning = running.load();
        EXPECT_EQ(0, leftRunning.load());
    }
}

TEST_F(GParallelTest, ALoopInsideABandEnds)
{
    GParallel::setOneThreadThreshold(0);
    GParallel::setThreadCount(4);
    std::atomic<int> rows{0};
    // Each of the 8 outer rows starts its own 10-row loop from inside a band, so the test passes
    // only if every nested call returns, counting 8 × 10 = 80 rows.
    GParallel::forRows(8, 1 << 20, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            GParallel::forRows(10, 1 << 20, [&](int a, int b) { rows.fetch_add(b - a); });
    });
    EXPECT_EQ(80, rows.load());
}

} // namespace
