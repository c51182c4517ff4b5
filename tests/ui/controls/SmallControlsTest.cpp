// Direction dial, level bar, gradient bar, histogram and callback preview, driven through the
// top-level window and checked by grabbing.
#include "platform/vcl/Forms.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/controls/ControlGrab.h"
#include "ui/controls/CallbackPreview.h"
#include "ui/controls/DirectionControl.h"
#include "ui/controls/HiLoBar.h"
#include "ui/controls/Histogram.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using pmtest::colourAt;
using pmtest::grabControl;

namespace {

struct Host {
    TForm form;
    Host()
    {
        form.SetBounds(0, 0, 400, 300);
        form.Show();
    }
    template <class C>
    void place(C& c, int left, int top)
    {
        c.SetParent(&form);
        c.SetLeft(left);
        c.SetTop(top);
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(DirectionControl, ClicksAroundTheCentreAndStoredValues)
{
    Host host;
    TDirectionControl dial;
    host.place(dial, 20, 20);
    int changes = 0, moves = 0;
    dial.OnChange = [&](TWinControl*) { ++changes; };
    dial.OnMouseMove = [&](TWinControl*, TShiftState shift, int, int) {
        EXPECT_EQ(shift, 0u);
        ++moves;
    };
    struct Case {
        TPoint at;
        int direction;
    } cases[] = {{{19, 3}, 0}, {{35, 19}, 9000}, {{19, 35}, 18000}, {{3, 19}, 27000}, {{19, 19}, 9000},
                 {{29, 9}, 4500}, {{9, 29}, 22500}, {{29, 14}, 6343}};   // atan(5/10) = 26.565..° truncated
    for (const Case& c : cases) {
        pmtest::mousePress(dial, c.at);
        EXPECT_EQ(dial.Direction(), c.direction) << c.at.X << "," << c.at.Y;
        pmtest::mouseRelease(dial, c.at);
    }
    EXPECT_EQ(changes, int(std::size(cases)));
    EXPECT_EQ(moves, int(std::size(cases)));

    // a drag with the button turns it; a move without does not
    pmtest::mousePress(dial, TPoint(19, 3));
    pmtest::mouseMove(dial, TPoint(35, 19));
    EXPECT_EQ(dial.Direction(), 9000);
    pmtest::mouseRelease(dial, TPoint(35, 19));
    pmtest::mouseMove(dial, TPoint(19, 35));
    EXPECT_EQ(dial.Direction(), 9000);

    for (auto [in, out] : std::vector<std::pair<int, int>>{{36000, 0}, {40000, 4000}, {-4500, -4500}}) {
        dial.SetDirection(in);
        EXPECT_EQ(dial.Direction(), out);
    }
    // the pointer is drawn at the set angle: straight down from the centre is black
    dial.SetDirection(18000);
    QImage img = grabControl(&dial);
    EXPECT_EQ(colourAt(img, 19, 26), 0u);
    EXPECT_NE(colourAt(img, 19, 12), 0u);
}

TEST(HiLoBar, LevelsClampAndThumbsAreGrabbedByReach)
{
    Host host;
    THiLoBar bar;
    bar.SetBounds(0, 0, 197, 11);   // track of 186 pixels: level v at 5 + v * 186 / 255
    host.place(bar, 10, 10);
    for (auto [in, out] : std::vector<std::pair<int, int>>{{-5, 0}, {300, 255}, {77, 77}}) {
        bar.SetPositionLo(in);
        EXPECT_EQ(bar.PositionLo(), out);
        bar.SetPositionHi(in);
        EXPECT_EQ(bar.PositionHi(), out);
    }
    int changes = 0;
    bar.OnChange = [&](TWinControl*) { ++changes; };

    // both on 77: a press there grabs the low thumb, and it can be dragged past the high one
    pmtest::mousePress(bar, TPoint(bar.LevelX(77), 5));
    pmtest::mouseMove(bar, TPoint(bar.LevelX(200), 5));
    pmtest::mouseRelease(bar, TPoint(bar.LevelX(200), 5));
    EXPECT_EQ(bar.PositionLo(), bar.LevelAt(bar.LevelX(200)));
    EXPECT_EQ(bar.PositionHi(), 77);
    EXPECT_EQ(changes, 2) << "press and one drag step";

    // a press between, more than 5 levels from both: nothing moves, OnChange still fires
    bar.SetPositionLo(20);
    bar.SetPositionHi(230);
    changes = 0;
    pmtest::mousePress(bar, TPoint(bar.LevelX(120), 5));
    pmtest::mouseMove(bar, TPoint(bar.LevelX(130), 5));
    pmtest::mouseRelease(bar, TPoint(bar.LevelX(130), 5));
    EXPECT_EQ(bar.PositionLo(), 20);
    EXPECT_EQ(bar.PositionHi(), 230);
    EXPECT_EQ(changes, 1);

    // the low thumb is filled, the high one hollow
    QImage img = grabControl(&bar);
    const int lo = bar.LevelX(20), hi = bar.LevelX(230);
    EXPECT_EQ(colourAt(img, lo, 11 - 5), 0u);
    EXPECT_EQ(colourAt(img, hi, 11 - 5), 0xEEDED7u);
    EXPECT_EQ(colourAt(img, hi, 11 - 10), 0u) << "outline apex";
}

TEST(HiLoBar, TooNarrowABarKeepsItsLevels)
{
    Host host;
    for (int width : {11, 10, 3}) {
        THiLoBar bar;
        bar.SetBounds(0, 0, width, 11);
        host.place(bar, 0, 0);
        bar.SetPositionLo(40);
        bar.SetPositionHi(200);
        int changes = 0;
        bar.OnChange = [&](TWinControl*) { ++changes; };
        pmtest::mousePress(bar, TPoint(1, 5));
        pmtest::mouseMove(bar, TPoint(2, 5));
        pmtest::mouseRelease(bar, TPoint(2, 5));
        EXPECT_EQ(bar.PositionLo(), 40) << width;
        EXPECT_EQ(bar.PositionHi(), 200) << width;
        EXPECT_EQ(changes, 1);
    }
}

TEST(GradientBar, RampLinesRunFromTheFirstEntryToTheLast)
{
    Host host;
    TGradientBar bar;
    bar.SetBounds(0, 0, 193, 18);
    host.place(bar, 0, 0);
    QImage img = grabControl(&bar);
    EXPECT_EQ(colourAt(img, 1, 9), 0u);
    EXPECT_EQ(colourAt(img, 191, 9), 0xFFFFFFu);
    EXPECT_EQ(colourAt(img, 96, 9), 0x7F7F7Fu);   // k = 95: 95 * 255 / 190
    for (int x = 2; x <= 191; ++x)
        EXPECT_GE(colourAt(img, x, 9) & 0xFF, colourAt(img, x - 1, 9) & 0xFF);
    EXPECT_EQ(colourAt(img, 0, 9), ColorToRGB(clBtnShadow)) << "frame";
    EXPECT_EQ(colourAt(img, 192, 9), ColorToRGB(clBtnHighlight));

    bar.SetOrientation(gbVertical);
    img = grabControl(&bar);
    EXPECT_EQ(colourAt(img, 9, 1), 0xFFFFFFu) << "vertical: entry 255 at the top";
    EXPECT_EQ(colourAt(img, 9, 16), 0u);
}

TEST(Histogram, SpikesScalingAndRepaintRules)
{
    Host host;
    THistogram h;   // 258 x 130: each level one column
    host.place(h, 0, 0);
    h.SetGray(false);
    h.SetGreen(false);
    h.SetBlue(false);
    h.SetSolidRed(true);
    h.FHistogram[100] = 5000;   // every red count on level 100
    h.SetRed(true);
    QImage img = grabControl(&h);
    // column c + 1 shows level c: a full-height spike of h = 128 rows
    for (int y = 1; y <= 128; ++y)
        EXPECT_EQ(colourAt(img, 101, y), 0x0000FFu) << y;
    EXPECT_EQ(colourAt(img, 100, 64), 0xDDDDDDu);
    EXPECT_EQ(colourAt(img, 102, 129), 0x0000FFu) << "solid bars draw the bottom row";
    EXPECT_EQ(h.FMaxCounts[0], 5000);

    // a host's paint counter: SolidRed to its value does not repaint, Red does
    int paints = 0;
    TWndMethod old = h.WindowProc;
    h.WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_PAINT)
            ++paints;
        old(m);
    };
    h.SetSolidRed(true);
    EXPECT_EQ(paints, 0);
    h.SetRed(true);
    EXPECT_EQ(paints, 1);
    h.SetSolidRed(false);
    EXPECT_EQ(paints, 2);

    // wider than 258 pixels: the first columns read level 0, not the count before the table
    THistogram wide;
    wide.SetBounds(0, 0, 600, 40);
    host.place(wide, 0, 140);
    wide.SetGray(false);
    wide.SetGreen(false);
    wide.SetBlue(false);
    wide.SetSolidRed(true);
    wide.FHistogram[0] = 10;
    wide.SetRed(true);
    img = grabControl(&wide);
    EXPECT_EQ(colourAt(img, 1, 2), 0x0000FFu);
}

TEST(Histogram, GrayIsDrawnUnderSolidColours)
{
    Host host;
    THistogram h;
    host.place(h, 0, 0);
    h.SetSolidRed(true);
    h.SetSolidGray(true);
    h.FHistogram[10] = 300;        // red
    h.FHistogram[256 + 10] = 0;
    h.FHistogram[512 + 10] = 0;    // grey mean 100: a third of red's height
    h.SetGreen(false);
    h.SetBlue(false);
    QImage img = grabControl(&h);
    EXPECT_EQ(colourAt(img, 11, 128), 0x0000FFu) << "red over grey";
    h.SetRed(false);
    img = grabControl(&h);
    EXPECT_EQ(colourAt(img, 11, 128), 0u);
    // 100 * 128 / 300 = 42: the bar runs from the bottom row 129 up to row 130 - 42 - 1
    EXPECT_EQ(colourAt(img, 11, 87), 0u);
    EXPECT_EQ(colourAt(img, 11, 86), 0xDDDDDDu);
}

namespace {
std::vector<int> g_rows;
void recordRow(int row, void* pixels)
{
    g_rows.push_back(row);
    static_cast<uint32_t*>(pixels)[0] = 0x00FF0000u + unsigned(row);   // red, blue = row
}
} // namespace

TEST(CallbackPreview, RendersRowsOnlyWhileActive)
{
    Host host;
    TCallbackPreview p;
    p.SetBounds(0, 0, 20, 6);
    host.place(p, 0, 0);
    g_rows.clear();
    p.SetBounds(0, 0, 30, 8);
    EXPECT_TRUE(g_rows.empty()) << "inactive previews ignore resizes";
    EXPECT_TRUE(p.Bitmap()->Empty());

    p.Start();   // without a row function: nothing to call, no crash
    p.Render();
    p.FRowCallback = recordRow;
    p.Start();
    EXPECT_EQ(g_rows, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(p.Bitmap()->Width(), 30);
    QImage img = grabControl(&p);
    EXPECT_EQ(qRed(img.pixel(0, 3)), 255);
    EXPECT_EQ(qBlue(img.pixel(0, 3)), 3);

    g_rows.clear();
    p.SetBounds(0, 0, 30, 3);
    EXPECT_EQ(g_rows, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(p.Bitmap()->Height(), 3);

    p.Stop();
    g_rows.clear();
    p.SetBounds(0, 0, 50, 9);
    EXPECT_TRUE(g_rows.empty());
    EXPECT_EQ(p.Bitmap()->Width(), 30) << "the last picture stays";

    p.Start();
    g_rows.clear();
    p.SetBounds(0, 0, 50, 0);
    EXPECT_TRUE(g_rows.empty()) << "height 0 calls nothing";
}
