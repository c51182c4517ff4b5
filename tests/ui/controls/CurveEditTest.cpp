// Tone-curve editor driven by mouse input through the top-level window. At 256 pixels wide one
// pixel is one level: the curve point (x, y) lies at the pixel (x + 1, 256 - y).
#include "platform/vcl/Forms.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/controls/ControlGrab.h"
#include "ui/controls/CurveEdit.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

TPoint at(int x, int y)
{
    return TPoint(x + 1, 256 - y);
}

struct Editor : ::testing::Test {
    TForm form;
    TCurveEdit edit;
    CurveChannel channel{0};
    int changes = 0;

    void SetUp() override
    {
        form.SetBounds(0, 0, 300, 300);
        form.Show();
        edit.SetBounds(10, 10, 256, 256);
        edit.SetParent(&form);
        QCoreApplication::processEvents();
        edit.OnChange = [this](TWinControl*) { ++changes; };
    }
    void usePoints(std::vector<GPoint> points, uint8_t mode)
    {
        channel.points = std::move(points);
        edit.SetChannel(&channel);
        edit.SetMode(mode);
    }
    void press(int x, int y) { pmtest::mousePress(edit, at(x, y)); }
    void move(int x, int y) { pmtest::mouseMove(edit, at(x, y)); }
    void release(int x, int y) { pmtest::mouseRelease(edit, at(x, y)); }
};

} // namespace

TEST_F(Editor, WithoutAChannelNothingHappens)
{
    edit.SetMode(CurveLinear);
    EXPECT_EQ(edit.Mode(), CurveManual);
    press(100, 100);
    release(100, 100);
    EXPECT_EQ(changes, 0);
}

TEST_F(Editor, FarPressAddsAPointAndChangeFiresOnPressAndMove)
{
    usePoints({{0, 0}, {255, 255}}, CurveLinear);
    press(100, 180);
    EXPECT_EQ(channel.points, (std::vector<GPoint>{{0, 0}, {100, 180}, {255, 255}}));
    EXPECT_EQ(edit.Selected(), 1);
    EXPECT_EQ(channel.table[100], 180);
    EXPECT_EQ(changes, 1);
    move(110, 170);
    EXPECT_EQ(channel.points[1], GPoint(110, 170));
    EXPECT_EQ(channel.table[110], 170);
    EXPECT_EQ(changes, 2);
    release(110, 170);
    EXPECT_EQ(changes, 2) << "no change on release";
    EXPECT_EQ(edit.Selected(), -1);
    move(50, 50);
    EXPECT_EQ(changes, 2) << "moves without the button change nothing";
    EXPECT_EQ(channel.points[1], GPoint(110, 170));
}

TEST_F(Editor, TwentyPointsAreTheMost)
{
    std::vector<GPoint> points;
    for (int i = 0; i < 20; ++i)
        points.push_back(GPoint(i * 13, i * 13));
    usePoints(points, CurveSpline);
    press(20, 200);   // far from every point
    EXPECT_EQ(channel.points.size(), 20u);
    EXPECT_EQ(edit.Selected(), -1);
    EXPECT_EQ(changes, 1);
    release(20, 200);
}

TEST_F(Editor, DraggingOntoANeighbourRemovesThePointAndMovingBackReinsertsIt)
{
    usePoints({{0, 0}, {100, 100}, {200, 200}, {255, 255}}, CurveLinear);
    press(200, 200);
    ASSERT_EQ(edit.Selected(), 2);
    move(100, 150);   // onto the left neighbour's level
    EXPECT_EQ(channel.points, (std::vector<GPoint>{{0, 0}, {100, 100}, {255, 255}}));
    EXPECT_EQ(edit.Selected(), -1);
    move(90, 150);    // still left of it: stays out
    EXPECT_EQ(channel.points.size(), 3u);
    move(150, 160);   // back between its neighbours: in again, following the mouse
    EXPECT_EQ(channel.points, (std::vector<GPoint>{{0, 0}, {100, 100}, {150, 160}, {255, 255}}));
    EXPECT_EQ(edit.Selected(), 2);
    move(170, 120);
    EXPECT_EQ(channel.points[2], GPoint(170, 120));
    EXPECT_EQ(channel.table[170], 120);
    release(170, 120);
}

TEST_F(Editor, TwoPointsSwapAndTheSelectionFollows)
{
    usePoints({{100, 100}, {200, 200}}, CurveLinear);
    press(200, 200);
    ASSERT_EQ(edit.Selected(), 1);
    move(50, 60);
    EXPECT_EQ(channel.points, (std::vector<GPoint>{{50, 60}, {100, 100}}));
    EXPECT_EQ(edit.Selected(), 0);
    move(40, 50);
    EXPECT_EQ(channel.points, (std::vector<GPoint>{{40, 50}, {100, 100}}));
    move(100, 70);    // onto the other's level: separated by one
    EXPECT_EQ(channel.points, (std::vector<GPoint>{{99, 70}, {100, 100}}));
    EXPECT_EQ(channel.points.size(), 2u) << "two points are never removed";
    release(100, 70);
}

TEST_F(Editor, ManualDragWritesEveryLevelBetweenTwoPositions)
{
    usePoints({{0, 0}, {255, 255}}, CurveManual);
    press(10, 200);
    EXPECT_EQ(channel.table[10], 200);
    move(100, 20);    // one fast step across ninety levels
    for (int x = 10; x <= 100; ++x) {
        const double line = 200.0 - (x - 10) * 180.0 / 90.0;
        EXPECT_NEAR(channel.table[x], line, 1.0) << x;
    }
    EXPECT_EQ(channel.table[101], 101);
    EXPECT_EQ(channel.table[9], 9);
    EXPECT_EQ(changes, 2);
    release(100, 20);
}

TEST_F(Editor, PaintShowsCurvePointsAndHistogram)
{
    usePoints({{0, 0}, {128, 128}, {255, 255}}, CurveLinear);
    QImage img = pmtest::grabControl(&edit);
    // identity: entry i at (i + 1, 256 - i)
    EXPECT_EQ(pmtest::colourAt(img, 101, 156), 0u);
    EXPECT_EQ(pmtest::colourAt(img, 101, 150), 0xDDDDDDu);
    // the point (128, 128) as a 4 x 4 outline from (127, 126); selected it is filled red
    EXPECT_EQ(pmtest::colourAt(img, 127, 126), 0u);
    EXPECT_EQ(pmtest::colourAt(img, 128, 127), 0xDDDDDDu);
    press(128, 128);
    release(128, 128);
    press(128, 128);   // keeps it selected while the button is held
    img = pmtest::grabControl(&edit);
    EXPECT_EQ(pmtest::colourAt(img, 128, 127), 0x0000FFu);
    release(128, 128);

    // wider than 258 pixels: the first column reads level 0 (a master channel's tint is grey 110)
    edit.SetBounds(0, 0, 290, 290);
    edit.FHistogram[0] = 7;
    edit.Invalidate();
    img = pmtest::grabControl(&edit);
    EXPECT_EQ(pmtest::colourAt(img, 1, 200), 0x6E6E6Eu);
}
