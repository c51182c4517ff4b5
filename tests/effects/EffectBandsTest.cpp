// Whole-layer applies run in row bands on the worker pool: the result and the progress reports
// are the same for every thread count.
#include "effects/EffectSrv.h"
#include "model/picture/Effect.h"
#include "tests/effects/EffectTestSupport.h"

#include "libs/GCL/GParallel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace fxtest;

namespace {

struct BandSettings {
    BandSettings() { GParallel::setOneThreadThreshold(0); }
    ~BandSettings()
    {
        GParallel::setThreadCount(0);
        GParallel::setOneThreadThreshold(65536);
    }
};

} // namespace

TEST(EffectBands, SameResultAndProgressOnOneThreadAndOnMany)
{
    BandSettings settings;
    EffectSrv srv;
    // Above the progress limit, so the reports are compared too.
    const PixMapARGB32 src = patternMap(503, 401, 21);
    PixChannel mask(GSize(503, 401));
    for (int i = 0; i < 503 * 401; ++i)
        mask.data()[i] = uint8_t(i % 3 == 0 ? 0 : i);
    for (int id : {0, 1, 5, 6, 7, 8, 9, 10, 11, 23, 38, 40, 41, 51, 56}) {
        std::vector<uint32_t> results[2];
        std::vector<int> reports[2];
        int k = 0;
        for (int threads : {1, 5}) {
            GParallel::setThreadCount(threads);
            std::unique_ptr<PM::Effect> fx(srv.createEffect(id, 0));
            ProgressRecorder rec;
            PixMapARGB32 dst(src);
            ASSERT_TRUE(fx->apply(GRect(1, 2, 500, 401), dst, src, &mask)) << id;
            results[k] = pixels(dst);
            reports[k] = rec.shown;
            ++k;
        }
        EXPECT_EQ(results[0], results[1]) << id;
        EXPECT_EQ(reports[0], reports[1]) << id;
    }
}
