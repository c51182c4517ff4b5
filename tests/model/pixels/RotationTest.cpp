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
    // A side may be a pixel short where a turned corner lands just below a whole number.
    EXPECT_GE(map.width(), 49);
    EXPECT_LE(map.width(), 50);
    EXPECT_GE(map.height(), 99);
    EXPECT_LE(map.height(), 100);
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
    // The outermost source rows are mixed with the background: the left column is not pure green.
    EXPECT_NE(map.row(20)[0], kGreen);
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
