// Tests of the resampler and of progress reporting through ProgressListener.
#include "model/pixels/EnvProgress.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/ProgressListener.h"
#include "model/pixels/Resample.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Fills the target with 0xEE first, so any byte the resampler leaves unwritten shows up in the
// comparison. The call passes target width and height before source width and height, then
// channels, filter type and no listener.
Bytes resampled(const Bytes& source, int sw, int sh, int tw, int th, int type, int channels = 1)
{
    Bytes target(size_t(tw) * size_t(th) * size_t(channels), 0xEE);
    EXPECT_TRUE(resample(source.data(), target.data(), tw, th, sw, sh, channels, type, nullptr));
    return target;
}

class RecordingDisplay : public EnvProgressDisplay {
public:
    // Records each display update, with -1 standing for a hidden bar, so shown values and hides
    // can be compared as one list.
    void setProgress(int percent, bool visible) override { shown.push_back(visible ? percent : -1); }
    std::vector<int> shown;
};

class RecordingListener : public GProgressListener {
public:
    // Encodes begin(total) as -total - 1000, so begin(3) becomes -1003 and cannot be confused with
    // a step index or with end's -1.
    void begin(uint32_t total) override { calls.push_back(-int(total) - 1000); }
    void step(uint32_t done) override { calls.push_back(int(done)); }
    void end() override { calls.push_back(-1); }
    std::vector<int> calls;
};

} // namespace

TEST(Resample, RowsByEachFilter)
{
    const struct {
        const char* what;
        Bytes source;
        int targetLength, type;
        Bytes expected;
    } rows[] = {
        {"same size nearest", {3, 200, 7}, 3, 0, {3, 200, 7}},
        {"same size linear", {3, 200, 7}, 3, 1, {3, 200, 7}},
        {"same size cubic", {3, 200, 7}, 3, 2, {3, 200, 7}},
        {"halve", {10, 20, 30, 40}, 2, 2, {15, 35}},
        {"to one", {10, 20, 30, 40}, 1, 0, {25}},
        {"third of six", {0, 30, 60, 90, 120, 150}, 2, 1, {30, 120}},
        {"double linear", {0, 100}, 4, 1, {0, 50, 100, 100}},
        {"double nearest", {0, 100}, 4, 0, {0, 0, 100, 100}},
        // Cubic on a hard edge: -15.9 at 1 and 270.9 at 5 are clamped, 127.5 rounds to 128.
        {"double cubic edge", {0, 0, 255, 255}, 8, 2, {0, 0, 0, 128, 255, 255, 255, 255}},
    };
    // Each case runs once as a single row and once as a single column, so both passes of the
    // resampler must give the same bytes.
    for (const auto& row : rows) {
        const int n = int(row.source.size());
        EXPECT_EQ(resampled(row.source, n, 1, row.targetLength, 1, row.type), row.expected) << row.what;
        // The same along a column.
        EXPECT_EQ(resampled(row.source, 1, n, 1, row.targetLength, row.type), row.expected) << row.what << " (column)";
    }
    std::vector<float> out(8);
    const Bytes edge = {0, 0, 255, 255};
    // Reads the float row before clamping: a target length of 8 from a source of 4, one channel,
    // cubic filter, so the overshoot on both sides of the edge is visible.
    resampleRow(edge.data(), out.data(), 8, 4, 1, 2);
    EXPECT_LT(out[1], 0.0f);
    EXPECT_GT(out[5], 255.0f);
    EXPECT_FLOAT_EQ(out[3], 127.5f);
}

TEST(Resample, ChannelsStayApart)
{
    // Two interleaved channels halved: (10, 200), (20, 100) -> (15, 150).
    EXPECT_EQ(resampled({10, 200, 20, 100}, 2, 1, 1, 1, 2, 2), (Bytes{15, 150}));
    // Opaque black, opaque blue, transparent blue and transparent black, so blue and alpha each
    // come from two of the four pixels.
    const uint32_t pixels[] = {0xFF000000, 0xFF0000FF, 0x000000FF, 0x00000000};
    PixMapARGB32 map(pixels, 2, 2);
    ASSERT_TRUE(map.resample(GSize(1, 1), ResampleCubic, nullptr));
    EXPECT_EQ(map.size(), GSize(1, 1));
    // Blue (0 + 255 + 255 + 0) / 4 = 127.5 -> 128; alpha (255 + 255) / 4 = 127.5 -> 128.
    EXPECT_EQ(map.data()[0], 0x80000080u);
    PixChannel channel(GSize(2, 1));
    channel.data()[0] = 0;
    channel.data()[1] = 100;
    ASSERT_TRUE(channel.resample(GSize(4, 1), ResampleLinear, nullptr));
    EXPECT_EQ(channel.data()[1], 50);
    // A zero width is refused and the channel keeps its earlier 4 x 1 size.
    EXPECT_FALSE(channel.resample(GSize(0, 4), ResampleLinear, nullptr));
    EXPECT_EQ(channel.size(), GSize(4, 1));
}

TEST(Resample, TellsTheListenerEveryRow)
{
    RecordingListener listener;
    Bytes target(3);
    // A 1 x 2 source becomes three target rows: begin(3), then one step per row index 0 to 2, then
    // end.
    ASSERT_TRUE(resample(Bytes{1, 2}.data(), target.data(), 1, 3, 1, 2, 1, 1, &listener));
    EXPECT_EQ(listener.calls, (std::vector<int>{-1003, 0, 1, 2, -1}));
    listener.calls.clear();
    // With a zero target width there is no begin and no step, but end is still called.
    EXPECT_FALSE(resample(Bytes{1}.data(), target.data(), 0, 3, 1, 1, 1, 1, &listener));
    EXPECT_EQ(listener.calls, (std::vector<int>{-1}));
}

TEST(ProgressListener, MapsStepsIntoItsRange)
{
    RecordingDisplay display;
    setEnvProgressDisplay(&display);
    ProgressListener upper;
    upper.setRange(50, 100);
    upper.begin(10);
    // 50 + 5 x (100 - 50) / 10 = 75; the repeated step(5) gives 75 again and adds no entry.
    upper.step(5);
    upper.step(5);
    upper.step(10);
    upper.end();
    ProgressListener lower;
    lower.setRange(0, 50);
    lower.begin(4);
    // 0 + 1 x 50 / 4 = 12.5, shown as 12.
    lower.step(1);
    lower.end();
    // Clears the global display so later code does not report to this local recorder after it is
    // gone.
    setEnvProgressDisplay(nullptr);
    // 75 shown once; 100 hides; the end of a range that reaches 100 hides with 0; 12 shown; the
    // end of a range below 100 leaves the bar.
    EXPECT_EQ(display.shown, (std::vector<int>{75, -1, -1, 12}));
}
