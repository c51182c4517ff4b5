// Every pixel path that runs in row bands gives the same bytes on 1, 2, 3 and 8 threads.
#include "libs/GCL/GParallel.h"
#include "model/pixels/BlendModes.h"
#include "model/pixels/LayerDeformation.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/PixMapARGB32SubPixChannel.h"
#include "model/pixels/Resample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A seeded Mersenne Twister, so a given seed always gives the same bytes and every thread count
// sees identical input.
void randomFill(uint8_t* bytes, size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(random());
}

// All four bytes of every pixel are random, alpha included.
PixMapARGB32 randomMap(const GSize& size, uint32_t seed)
{
    PixMapARGB32 map(size);
    randomFill(reinterpret_cast<uint8_t*>(map.data()), size_t(size.width) * size_t(size.height) * 4, seed);
    return map;
}

// Copies width x height x bytesPerPixel bytes from bytes(), then appends width and height as four
// bytes each, lowest first: a width of 601 adds 0x59, 0x02, 0, 0.
Bytes bytesOf(const PixMap& map, int bytesPerPixel)
{
    const uint8_t* p = map.bytes();
    Bytes out(p, p + size_t(map.width()) * size_t(map.height()) * size_t(bytesPerPixel));
    // The size goes along, so that a wrong size cannot pass as equal bytes.
    for (int v : {map.width(), map.height()})
        for (int k = 0; k < 4; ++k)
            out.push_back(uint8_t(v >> (8 * k)));
    return out;
}

GSize scaled(const GSize& size, double f)
{
    // Truncates and keeps at least one pixel per side: 601 x 0.37 = 222.37 gives 222, and a side
    // of 1 stays 1.
    return GSize(std::max(1, int(size.width * f)), std::max(1, int(size.height * f)));
}

// One path: its bytes for the input maps.
struct Path {
    const char* name;
    // Each path gets both input maps; those that need only one leave the overlay unused.
    std::function<Bytes(const PixMapARGB32& base, const PixMapARGB32& overlay)> run;
};

// Every path builds its own output from copies of the inputs and returns its bytes; extra inputs
// such as masks and channels come from the fixed seeds 7, 9 and 11, so repeated runs of a path see
// the same data.
const Path kPaths[] = {
    {"mixMaps Normal at 50 under a mask",
     [](const PixMapARGB32& base, const PixMapARGB32& overlay) {
         PixChannel mask(base.size());
         randomFill(mask.data(), size_t(base.width()) * size_t(base.height()), 7);
         PixMapARGB32 out(base.size());
         out.mixMaps(base, overlay, &mask, 50, BlendNormal, 0, 0, base.width(), base.height());
         return bytesOf(out, 4);
     }},
    {"mixMaps Colour (HSV) at 0",
     [](const PixMapARGB32& base, const PixMapARGB32& overlay) {
         PixMapARGB32 out(base.size());
         out.mixMaps(base, overlay, nullptr, 0, BlendColor, 0, 0, base.width(), base.height());
         return bytesOf(out, 4);
     }},
    {"drawBlended Multiplication at 30",
     [](const PixMapARGB32& base, const PixMapARGB32& overlay) {
         PixMapARGB32 out(base);
         out.drawBlended(overlay, GPoint(0, 0), 30, BlendMultiplication);
         return bytesOf(out, 4);
     }},
    {"reduce to 37 % cubic",
     [](const PixMapARGB32& base, const PixMapARGB32&) {
         PixMapARGB32 out(base);
         // EXPECT_TRUE inside the lambda reports a failed resample under the caller's
         // SCOPED_TRACE, and the bytes are still returned for the comparison.
         EXPECT_TRUE(out.resample(scaled(base.size(), 0.37), ResampleCubic, nullptr));
         return bytesOf(out, 4);
     }},
    {"enlarge to 130 % cubic",
     [](const PixMapARGB32& base, const PixMapARGB32&) {
         PixMapARGB32 out(base);
         EXPECT_TRUE(out.resample(scaled(base.size(), 1.3), ResampleCubic, nullptr));
         return bytesOf(out, 4);
     }},
    {"enlarge to 170 % linear, channel",
     [](const PixMapARGB32& base, const PixMapARGB32&) {
         PixChannel channel(base.size());
         randomFill(channel.data(), size_t(base.width()) * size_t(base.height()), 9);
         EXPECT_TRUE(channel.resample(scaled(base.size(), 1.7), ResampleLinear, nullptr));
         return bytesOf(channel, 1);
     }},
    {"rotate 7 degrees with a channel (cropped on thin strips, whose whole turn is too large)",
     [](const PixMapARGB32& base, const PixMapARGB32&) {
         PixMapARGB32 out(base);
         PixChannel channel(base.size());
         randomFill(channel.data(), size_t(base.width()) * size_t(base.height()), 11);
         // A strip with a side under 100, such as 1 x 100000, is rotated with crop set; larger
         // sides take the whole turn.
         const bool crop = std::min(base.width(), base.height()) < 100;
         EXPECT_TRUE(out.rotate(crop, 7 * std::numbers::pi / 180, 0, 100, GColor(1, 2, 3, 255), &channel));
         Bytes bytes = bytesOf(out, 4);
         // The channel passed to rotate is compared too, appended after the map's bytes.
         const Bytes turned = bytesOf(channel, 1);
         bytes.insert(bytes.end(), turned.begin(), turned.end());
         return bytes;
     }},
    {"feather the alpha lane by 3",
     [](const PixMapARGB32& base, const PixMapARGB32&) {
         PixMapARGB32 out(base);
         EXPECT_TRUE(out.channel(3)->feather(3, false));
         return bytesOf(out, 4);
     }},
    {"histogram, auto contrast and auto colour",
     [](const PixMapARGB32& base, const PixMapARGB32&) {
         int32_t counters[768];
         // The 768 counters are appended in memory order, so any count that changes with the
         // thread count shows as differing bytes.
         base.histogram(counters);
         Bytes bytes(reinterpret_cast<const uint8_t*>(counters), reinterpret_cast<const uint8_t*>(counters + 768));
         PixMapARGB32 contrast(base), colour(base);
         (void)contrast.autoContrast();
         (void)colour.autoColor();
         for (const PixMapARGB32* map : {&contrast, &colour}) {
             const Bytes b = bytesOf(*map, 4);
             bytes.insert(bytes.end(), b.begin(), b.end());
         }
         return bytes;
     }},
    {"render a deformation",
     [](const PixMapARGB32& base, const PixMapARGB32&) {
         LayerDeformation deformation;
         deformation.setFromRect(GRect(0, 0, base.width(), base.height()));
         // Moving corner 2 beyond the bottom right makes the render a perspective one; the target
         // is sized to the deformation's bounding box.
         deformation.setCorner(2, P2D(base.width() * 1.1 + 2, base.height() * 1.2 + 2));
         PixMapARGB32 out(deformation.boundingRect().size());
         deformation.render(out, base, 1);
         return bytesOf(out, 4);
     }},
};

// SetUp lowers the one-thread threshold to 0 for each test, and TearDown sets thread count 0 and
// threshold 65536 afterwards so later tests do not inherit the settings of this one.
class ParallelPaths : public ::testing::Test {
protected:
    void SetUp() override { GParallel::setOneThreadThreshold(0); }
    void TearDown() override
    {
        GParallel::setThreadCount(0);
        GParallel::setOneThreadThreshold(65536);
    }
};

TEST_F(ParallelPaths, SameBytesForEveryThreadCount)
{
    // Thin strips for the one-row and one-column edges, and a picture of a few hundred rows so that
    // every band holds many rows on every thread count: a band that leans on its neighbour's rows
    // shows at this size as it would on a photograph's.
    const GSize sizes[] = {GSize(1, 1), GSize(1, 100000), GSize(100000, 1), GSize(4097, 33), GSize(601, 403)};
    // The seed advances for each map, so base and overlay differ and each size gets its own data.
    uint32_t seed = 1;
    for (const GSize& size : sizes) {
        const PixMapARGB32 base = randomMap(size, seed++), overlay = randomMap(size, seed++);
        for (const Path& path : kPaths) {
            SCOPED_TRACE(testing::Message() << path.name << " on " << size.width << " x " << size.height);
            GParallel::setThreadCount(1);
            // One thread gives the reference bytes; 2, 3 and 8 threads must reproduce them
            // exactly.
            const Bytes expected = path.run(base, overlay);
            for (int threads : {2, 3, 8}) {
                GParallel::setThreadCount(threads);
                // Not EXPECT_EQ: a difference should not print megabytes.
                EXPECT_TRUE(path.run(base, overlay) == expected) << threads << " threads";
            }
        }
    }
}

} // namespace
