// Tests of turning a map by any angle and of the crop helper.
#include "model/pixels/EnvProgress.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

// 100 x 50 in four quadrants: red top-left, blue top-right, green bottom-left, white bottom-right.
PixMapARGB32 quadrants()
{
    PixMapARGB32 map(GSize(100, 50));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            map.row(y)[x] = y < 25 ? (x < 50 ? kRed : kBlue) : (x < 50 ? kGreen : kWhite);
    return map;
}

// A map whose every pixel differs (alpha too), and a channel to turn along with it.
PixMapARGB32 numbered(GSize size)
{
    PixMapARGB32 map(size);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            map.row(y)[x] = uint32_t(y) << 16 | uint32_t(x) | uint32_t((x * 7 + y * 3) & 0xFF) << 24;
    return map;
}

PixChannel numberedChannel(GSize size)
{
    PixChannel channel(size);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            channel.row(y)[x] = uint8_t(x * 31 + y * 17);
    return channel;
}

std::vector<uint32_t> pixelsOf(const PixMapARGB32& map)
{
    return std::vector<uint32_t>(map.data(), map.data() + size_t(map.width()) * size_t(map.height()));
}

std::vector<uint8_t> bytesOf(const PixChannel& channel)
{
    return std::vector<uint8_t>(channel.data(), channel.data() + size_t(channel.width()) * size_t(channel.height()));
}

// Turns map and channel clockwise by whole quarters with the quarter-turn commands.
void turnByCommands(PixMapARGB32& map, PixChannel& channel, int quarters)
{
    for (int i = 0; i < quarters; ++i) {
        ASSERT_TRUE(map.rotateClockwise90());
        ASSERT_TRUE(channel.rotateClockwise90());
    }
}

class RecordingDisplay : public EnvProgressDisplay {
public:
    void setProgress(int percent, bool visible) override { shown.push_back(visible ? percent : -1); }
    std::vector<int> shown;
};

} // namespace

TEST(Rotation, AngleZeroChangesNothing)
{
    PixMapARGB32 map = quadrants();
    PixChannel channel(GSize(100, 50));
    channel.fill(7);
    ASSERT_TRUE(map.rotate(false, 0.0, 0, 100, GColor(0, 0, 0, 255), &channel));
    EXPECT_EQ(map.size(), GSize(100, 50));
    EXPECT_EQ(map.row(0)[0], kRed);
    EXPECT_EQ(channel.size(), GSize(100, 50));
    EXPECT_EQ(channel.valueAt(GPoint(3, 3)), 7);
}

TEST(Rotation, MapsWithoutPixelsAndSinglePixels)
{
    PixMapARGB32 empty(GSize(0, 5));
    ASSERT_TRUE(empty.rotate(true, 0.3, 0, 100, GColor(), nullptr));
    EXPECT_EQ(empty.size(), GSize(0, 5));
    PixMapARGB32 one(GSize(1, 1));
    one.fill(kWhite);
    ASSERT_TRUE(one.rotate(true, 0.3, 0, 100, GColor(), nullptr));
    EXPECT_EQ(one.size(), GSize(1, 1));
    PixChannel wrongSize(GSize(2, 2));
    EXPECT_FALSE(one.rotate(false, 0.3, 0, 100, GColor(), &wrongSize));
}

TEST(Rotation, QuarterTurnEnlargedIsTheClockwiseTurn)
{
    PixMapARGB32 map = quadrants();
    PixChannel channel(GSize(100, 50));
    channel.fill(0);
    channel.fillRect(GRect(0, 0, 50, 25), 200);
    ASSERT_TRUE(map.rotate(false, kPi / 2, 0, 100, GColor(0, 0, 0, 255), &channel));
    EXPECT_EQ(map.size(), GSize(50, 100));
    EXPECT_EQ(channel.size(), map.size());
    // Clockwise: the source's left half is the top, its top half is the right.
    for (int y = 3; y < map.height() - 3; ++y) {
        if (y >= 47 && y <= 52)
            continue;
        for (int x = 3; x < map.width() - 3; ++x) {
            if (x >= 22 && x <= 27)
                continue;
            const uint32_t expected = y < 50 ? (x >= 25 ? kRed : kGreen) : (x >= 25 ? kBlue : kWhite);
            ASSERT_EQ(map.row(y)[x], expected) << x << "," << y;
            ASSERT_EQ(channel.valueAt(GPoint(x, y)), y < 50 && x >= 25 ? 200 : 0) << x << "," << y;
        }
    }
    // A quarter turn moves whole pixels: the outermost column is the source's bottom row as it
    // was, with nothing of the background.
    EXPECT_EQ(map.row(20)[0], kGreen);
    EXPECT_EQ(map.row(99)[49], kBlue);
}

// Turning by a multiple of a quarter turn gives the quarter-turn commands' pixels byte for byte,
// the whole picture and nothing of the background, for odd and even sides and any such angle.
TEST(Rotation, MultiplesOfAQuarterTurnAreTheQuarterTurnCommands)
{
    const struct {
        double degrees;
        int clockwiseQuarters;
    } turns[] = {{90, 1}, {180, 2}, {270, 3}, {-90, 3}, {-180, 2}, {-270, 1}, {450, 1}, {360, 0}, {-720, 0}};
    const GSize sizes[] = {{301, 207}, {207, 301}, {5, 3}, {2, 7}, {1, 1}, {100, 50}, {64, 64}};
    for (const GSize size : sizes) {
        for (const auto& turn : turns) {
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " by " << turn.degrees);
            PixMapARGB32 expected = numbered(size);
            PixChannel expectedChannel = numberedChannel(size);
            turnByCommands(expected, expectedChannel, turn.clockwiseQuarters);

            PixMapARGB32 map = numbered(size);
            PixChannel channel = numberedChannel(size);
            ASSERT_TRUE(map.rotate(false, turn.degrees * kPi / 180, 0, 100, GColor(0, 0, 0, 255), &channel));
            ASSERT_EQ(map.size(), expected.size());
            EXPECT_EQ(pixelsOf(map), pixelsOf(expected));
            ASSERT_EQ(channel.size(), expected.size());
            EXPECT_EQ(bytesOf(channel), bytesOf(expectedChannel));
        }
    }
}

// Cropped, a quarter turn keeps whole pixels of the turned picture: the centred rectangle of the
// map's own proportions, cut from the quarter-turn command's result without resampling.
TEST(Rotation, CroppedQuarterTurnsCutTheTurnedPixels)
{
    const struct {
        GSize size;
        double degrees;
        int clockwiseQuarters;
        GRect kept;   // in the turned map
    } cases[] = {
        // 207 wide turned, 207 x 207 / 301 = 142.36 high: rows 79 to 220 of 301.
        {{301, 207}, 90, 1, GRect(0, 79, 207, 221)},
        {{301, 207}, -90, 3, GRect(0, 79, 207, 221)},
        {{100, 50}, 270, 3, GRect(0, 37, 50, 62)},
        {{9, 9}, 90, 1, GRect(0, 0, 9, 9)},
        {{301, 207}, 180, 2, GRect(0, 0, 301, 207)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height << " by " << c.degrees);
        PixMapARGB32 expected = numbered(c.size);
        PixChannel expectedChannel = numberedChannel(c.size);
        turnByCommands(expected, expectedChannel, c.clockwiseQuarters);
        ASSERT_TRUE(expected.crop(c.kept));
        ASSERT_TRUE(expectedChannel.crop(c.kept));

        PixMapARGB32 map = numbered(c.size);
        PixChannel channel = numberedChannel(c.size);
        ASSERT_TRUE(map.rotate(true, c.degrees * kPi / 180, 0, 100, GColor(0, 0, 0, 255), &channel));
        ASSERT_EQ(map.size(), GSize(c.kept.right - c.kept.left, c.kept.bottom - c.kept.top));
        EXPECT_EQ(pixelsOf(map), pixelsOf(expected));
        ASSERT_EQ(channel.size(), map.size());
        EXPECT_EQ(bytesOf(channel), bytesOf(expectedChannel));
    }
}

// Enlarged by any other angle, the result holds the whole turned picture: no side is cut by
// rounding, and the source's corners all lie inside it, centred.
TEST(Rotation, EnlargedResultsHoldTheWholeTurnedPicture)
{
    for (const GSize size : {GSize(301, 207), GSize(100, 50), GSize(31, 13)}) {
        for (double degrees : {1.0, 30.0, 45.0, 89.999, 90.001, 135.0, -60.0, 200.0}) {
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << " by " << degrees);
            const double a = degrees * kPi / 180;
            const double extentX = std::fabs(size.width * std::cos(a)) + std::fabs(size.height * std::sin(a));
            const double extentY = std::fabs(size.width * std::sin(a)) + std::fabs(size.height * std::cos(a));
            PixMapARGB32 map(size);
            map.fill(kWhite);
            ASSERT_TRUE(map.rotate(false, a, 0, 100, GColor(0, 0, 0, 255), nullptr));
            EXPECT_GE(map.width(), extentX - 1e-6);
            EXPECT_LT(map.width(), extentX + 1);
            EXPECT_GE(map.height(), extentY - 1e-6);
            EXPECT_LT(map.height(), extentY + 1);
            // The centre is the picture's.
            EXPECT_EQ(map.row(map.height() / 2)[map.width() / 2], kWhite);
        }
    }
}

TEST(Rotation, CropKeepsTheProportionsAndCornersTakeTheBackground)
{
    PixMapARGB32 map = quadrants();
    // Half size (25, 12.5) for 100 x 50 turned a quarter: the map keeps its proportions.
    ASSERT_TRUE(map.rotate(true, kPi / 2, 0, 100, GColor(0, 0, 0, 255), nullptr));
    EXPECT_EQ(map.size(), GSize(50, 25));

    PixMapARGB32 square(GSize(20, 20));
    square.fill(kWhite);
    PixChannel channel(GSize(20, 20));
    channel.fill(255);
    ASSERT_TRUE(square.rotate(false, kPi / 4, 0, 100, GColor(0, 0, 0, 255), &channel));
    EXPECT_GE(square.width(), 27);
    EXPECT_EQ(square.row(0)[0], 0xFF000000u);
    EXPECT_EQ(channel.valueAt(GPoint(0, 0)), 0);
    const int mid = square.width() / 2;
    EXPECT_EQ(square.row(mid)[mid], kWhite);
    EXPECT_EQ(channel.valueAt(GPoint(mid, mid)), 255);
}

TEST(Rotation, ProgressEveryFifthRowIntoItsRange)
{
    RecordingDisplay display;
    setEnvProgressDisplay(&display);
    PixMapARGB32 map(GSize(10, 10));
    map.fill(kWhite);
    ASSERT_TRUE(map.rotate(true, kPi, 20, 40, GColor(), nullptr));
    setEnvProgressDisplay(nullptr);
    // A half turn crops nothing: 10 rows, reported after rows 0 and 5: 20 + 0 and 20 + 5 x 20 / 10.
    EXPECT_EQ(map.size(), GSize(10, 10));
    EXPECT_EQ(display.shown, (std::vector<int>{20, 30}));
}

TEST(Rotation, CropHelper)
{
    const RotatedHalfSize quarter = rotatedCropHalfSize(200, 100, kPi / 2);
    EXPECT_DOUBLE_EQ(quarter.halfWidth, 50);
    EXPECT_DOUBLE_EQ(quarter.halfHeight, 25);
    const RotatedHalfSize half = rotatedCropHalfSize(300, 120, kPi);
    EXPECT_DOUBLE_EQ(half.halfWidth, 150);
    EXPECT_DOUBLE_EQ(half.halfHeight, 60);
    const RotatedHalfSize none = rotatedCropHalfSize(300, 120, 0);
    EXPECT_DOUBLE_EQ(none.halfWidth, 150);
    // Every odd quarter turn keeps the proportions, however its angle was reached.
    for (double degrees : {90.0, -90.0, 270.0, -270.0, 450.0}) {
        const RotatedHalfSize odd = rotatedCropHalfSize(200, 100, degrees * kPi / 180);
        EXPECT_NEAR(odd.halfWidth, 50, 1e-9) << degrees;
        EXPECT_NEAR(odd.halfHeight, 25, 1e-9) << degrees;
    }

    // For other angles the rectangle keeps the proportions, touches the turned picture and lies
    // inside it: its corners turned back land inside the map.
    for (double angle : {0.1, 0.5, 1.2, 2.0, 3.0, -0.3, 4.0}) {
        const double w = 300, h = 120;
        const RotatedHalfSize r = rotatedCropHalfSize(w, h, angle);
        EXPECT_NEAR(r.halfHeight / r.halfWidth, h / w, 1e-9) << angle;
        double worst = 0;
        for (int sx : {-1, 1})
            for (int sy : {-1, 1}) {
                const double x = sx * r.halfWidth, y = sy * r.halfHeight;
                const double bx = std::cos(angle) * x + std::sin(angle) * y;
                const double by = -std::sin(angle) * x + std::cos(angle) * y;
                EXPECT_LE(std::fabs(bx), w / 2 + 1e-6) << angle;
                EXPECT_LE(std::fabs(by), h / 2 + 1e-6) << angle;
                worst = std::max({worst, std::fabs(bx) - w / 2, std::fabs(by) - h / 2});
            }
        EXPECT_NEAR(worst, 0, 1e-6) << angle;
    }
}
