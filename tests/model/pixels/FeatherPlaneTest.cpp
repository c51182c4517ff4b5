// The fast channel Gaussian against the straightforward one it replaced, byte for byte.
#include "libs/GCL/GParallel.h"
#include "model/pixels/ChannelFilters.h"
#include "model/pixels/MemSrv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// The channel Gaussian as first written: one row at a time, the vertical sums of every column
// into a padded row, then the horizontal sums, in double precision with one division per pixel.
void referenceFeather(uint8_t* data, int width, int height, int step, int stride, int radius)
{
    if (radius <= 0 || width <= 0 || height <= 0)
        return;
    const GaussianKernel kernel = makeGaussianKernel(radius);
    const int r = kernel.radius;
    const double* w = kernel.weights.data();
    std::vector<double> padded(size_t(width) + 2 * size_t(r), 0.0);
    double* columnSums = padded.data() + r;
    std::vector<double> sums(static_cast<size_t>(width));
    std::vector<uint8_t> out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        std::fill(columnSums, columnSums + width, 0.0);
        const int m0 = std::max(0, y - r), m1 = std::min(height - 1, y + r);
        for (int m = m0; m <= m1; ++m) {
            const double wm = w[m - (y - r)];
            const uint8_t* src = data + size_t(m) * size_t(stride);
            for (int x = 0; x < width; ++x)
                columnSums[x] += wm * double(src[size_t(x) * size_t(step)]);
        }
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int k = 0; k <= 2 * r; ++k) {
            const double wk = w[k];
            const double* cs = columnSums - r + k;
            for (int x = 0; x < width; ++x)
                sums[size_t(x)] += wk * cs[x];
        }
        uint8_t* dst = out.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            dst[x] = kernel.sumSquared > 0.001 ? uint8_t(int(sums[size_t(x)] / kernel.sumSquared)) : 0;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            data[size_t(y) * size_t(stride) + size_t(x) * size_t(step)] = out[size_t(y) * size_t(width) + size_t(x)];
}

class FeatherPlaneTest : public ::testing::Test {
protected:
    void SetUp() override { GParallel::setOneThreadThreshold(0); }
    void TearDown() override
    {
        GParallel::setThreadCount(0);
        GParallel::setOneThreadThreshold(65536);
    }
};

// Random planes with runs of equal values (like masks) and noise, of sizes that leave partial
// strips and blocks, as a packed channel and as the alpha lane of 32-bit pixels.
TEST_F(FeatherPlaneTest, SameBytesAsTheStraightforwardGaussian)
{
    struct Case {
        int width, height, step, radius;
    };
    const Case cases[] = {
        {1, 1, 1, 1},    {17, 1, 1, 2},   {1, 23, 4, 4},    {97, 61, 1, 1},  {97, 61, 4, 2},
        {131, 77, 1, 4}, {203, 151, 4, 50}, {203, 151, 1, 50}, {301, 173, 1, 127}, {45, 300, 4, 127},
    };
    std::mt19937 random(13);
    for (const Case& c : cases) {
        const int stride = c.width * c.step;
        std::vector<uint8_t> plane(size_t(stride) * size_t(c.height));
        for (size_t i = 0; i < plane.size(); ++i)
            plane[i] = (random() % 3 == 0) ? uint8_t(random()) : uint8_t((i / 7) % 2 ? 255 : 0);
        std::vector<uint8_t> expected = plane;
        referenceFeather(expected.data(), c.width, c.height, c.step, stride, c.radius);
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " step " << c.step << " radius "
                                            << c.radius << ", " << threads << " threads");
            GParallel::setThreadCount(threads);
            std::vector<uint8_t> actual = plane;
            ASSERT_TRUE(featherPlane(actual.data(), c.width, c.height, c.step, stride, c.radius, false, coreMemSrv()));
            EXPECT_EQ(expected, actual);
        }
    }
}

} // namespace
