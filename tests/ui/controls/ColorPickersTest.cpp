// The colour bar, the slider panel, the wheel, the rectangle and the combination picker, driven
// through the top-level window and checked by grabbing.
#include "model/pixels/ColorConversion.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/Forms.h"
#include "tests/support/WindowInput.h"
#include "tests/ui/controls/ControlGrab.h"
#include "ui/controls/ColorBar.h"
#include "ui/controls/ColorCombination.h"
#include "ui/controls/ColorWheel.h"
#include "ui/controls/ColorWheelPanel.h"
#include "ui/controls/HSBRGBPanel.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

using pmtest::colourAt;
using pmtest::grabControl;

namespace {

struct Host {
    TForm form;
    Host()
    {
        form.SetBounds(0, 0, 640, 480);
        pmtest::showActive(form);
    }
    void place(TWinControl& c, int left, int top)
    {
        c.SetParent(&form);
        c.SetLeft(left);
        c.SetTop(top);
        QCoreApplication::processEvents();
    }
};

void pressAt(TWinControl& c, TPoint p)
{
    pmtest::mousePress(c, p);
    pmtest::mouseRelease(c, p);
}

void dragTo(TWinControl& c, TPoint from, TPoint to)
{
    pmtest::mousePress(c, from);
    pmtest::mouseMove(c, to);
    pmtest::mouseRelease(c, to);
}

// The hue in degrees of a grabbed 0x00BBGGRR pixel.
float hueOf(unsigned bgr)
{
    float h, s, v;
    rgbToHsv(float(bgr & 0xFF) / 255, float((bgr >> 8) & 0xFF) / 255, float((bgr >> 16) & 0xFF) / 255, h, s, v);
    return h;
}

unsigned inverted(unsigned bgr) { return ~bgr & 0xFFFFFFu; }

} // namespace

TEST(ColorBar, PressesMapRowsToPositionsAndTheTrackShowsTheRamp)
{
    Host host;
    TColorBar bar;
    bar.SetBounds(0, 0, 24, 124);
    host.place(bar, 10, 10);
    for (int i = 0; i < 256; ++i)
        bar.FColors[i] = TColor(i);   // red ramp
    int changes = 0;
    bar.OnChange = [&](TWinControl*) { ++changes; };
    struct Case {
        int y, position;
    } cases[] = {{4, 255}, {120, 0}, {0, 255}, {123, 0}, {62, 128}};   // 255 - 58 * 255 / 116
    for (const Case& c : cases) {
        pressAt(bar, TPoint(8, c.y));
        EXPECT_EQ(bar.Position(), c.position) << c.y;
    }
    EXPECT_EQ(changes, int(std::size(cases)));

    bar.SetPosition(128);   // the marker away from the rows below
    const QImage img = grabControl(&bar);
    EXPECT_EQ(colourAt(img, 6, 4), 255u) << "top row: entry 255";
    EXPECT_EQ(colourAt(img, 6, 120), 9u) << "last row: 255 - 116 * 255 / 120";
    EXPECT_EQ(colourAt(img, 3, 60), ColorToRGB(clBtnShadow)) << "sunken frame";
    // the dotted marker inverts every other pixel of its row
    const int row = bar.RowOf(128);
    const unsigned under = 255u - unsigned((row - 4) * 255 / 120);
    EXPECT_EQ(colourAt(img, 4, row), inverted(under));
    EXPECT_EQ(colourAt(img, 5, row), under);
    EXPECT_EQ(colourAt(img, 18, row), 0u) << "pointer right of the track";

    // a drag without the button held does nothing; with it, every step moves and reports
    changes = 0;
    dragTo(bar, TPoint(8, 120), TPoint(8, 4));
    EXPECT_EQ(bar.Position(), 255);
    EXPECT_EQ(changes, 2);
    pmtest::mouseMove(bar, TPoint(8, 100));
    EXPECT_EQ(bar.Position(), 255);
    EXPECT_EQ(changes, 2);
}

TEST(ColorBar, ABarWithoutRoomForATrackKeepsItsPositionAndDrawsNoTrack)
{
    Host host;
    for (int height : {8, 5, 1}) {
        TColorBar bar;
        bar.SetBounds(0, 0, 24, height);
        host.place(bar, 0, 0);
        bar.SetPosition(100);
        int changes = 0;
        bar.OnChange = [&](TWinControl*) { ++changes; };
        dragTo(bar, TPoint(8, 0), TPoint(9, height - 1));
        EXPECT_EQ(bar.Position(), 100) << height;
        EXPECT_EQ(changes, 2) << "press and drag step still report";
        const QImage img = grabControl(&bar);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(colourAt(img, x, y), ColorToRGB(clBtnFace)) << x << "," << y << " of " << height;
    }
}

TEST(HSBRGBPanel, BarsKeepRgbAndHsbInStep)
{
    Host host;
    THSBRGBPanel panel;
    panel.SetBounds(0, 0, 192, 140);
    host.place(panel, 0, 0);
    int changes = 0;
    panel.OnChange = [&](TWinControl*) { ++changes; };
    float h, s, b;

    // red to the top with green and blue full: white, whose hue stays as it was
    panel.SetHSB(180, 0.5f, 1);
    EXPECT_EQ(panel.FColor, 0xFFFF80u);
    dragTo(*panel.FRedBar, TPoint(8, 60), TPoint(8, 4));
    panel.GetHSB(h, s, b);
    EXPECT_EQ(panel.FColor, 0xFFFFFFu);
    EXPECT_FLOAT_EQ(h, 180);
    EXPECT_FLOAT_EQ(s, 0);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_EQ(panel.FSatBar->Position(), 0);
    EXPECT_EQ(changes, 2);

    // the hue bar at the top is 360, shown as red
    panel.SetHSB(90, 1, 1);
    pressAt(*panel.FHueBar, TPoint(8, 4));
    panel.GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(h, 360);
    EXPECT_EQ(panel.FColor, 0x0000FFu);
    EXPECT_EQ(panel.FRedBar->Position(), 255);
    EXPECT_EQ(panel.FGreenBar->Position(), 0);
    // the ramps show the colour along each axis: the green bar's top is yellow, its bottom red
    const QImage img = grabControl(panel.FGreenBar);
    EXPECT_EQ(colourAt(img, 6, 4), 0x00FFFFu);
    EXPECT_EQ(colourAt(img, 5, 120), 0x0009FFu) << "last row: entry 9, beside the dotted marker at 0";

    // a colour from a bar is its HSB again: blue to 128 on red
    dragTo(*panel.FBlueBar, TPoint(8, 100), TPoint(8, 62));
    panel.GetHSB(h, s, b);
    EXPECT_EQ(panel.FColor, 0x8000FFu);
    EXPECT_NEAR(h, 360 - 128.0f / 255 * 60, 0.01);

    panel.SetHSB(0, 0, 0);
    for (TColorBar* bar : {panel.FRedBar, panel.FGreenBar, panel.FBlueBar, panel.FHueBar, panel.FSatBar, panel.FBrightBar})
        EXPECT_EQ(bar->Position(), 0);
}

TEST(ColorWheel, TheDiscShowsHuesByAngleAndPressesPickThem)
{
    Host host;
    TColorWheel wheel;
    wheel.SetBounds(0, 0, 129, 129);   // c = 64, disc radius 61
    host.place(wheel, 10, 10);
    const QImage img = grabControl(&wheel);
    struct Rim {
        int x, y;
        float hue;
    } rim[] = {{125, 64, 0}, {64, 125, 90}, {3, 64, 180}, {64, 3, 270}};
    for (const Rim& r : rim) {
        const unsigned p = colourAt(img, r.x, r.y);
        EXPECT_NEAR(std::fmod(hueOf(p) + 360 - r.hue + 180, 360) - 180, 0, 1.5) << r.x << "," << r.y;
        EXPECT_EQ((p & 0xFF) == 0xFF || ((p >> 8) & 0xFF) == 0xFF || (p >> 16) == 0xFF, true) << "full brightness";
    }
    EXPECT_EQ(colourAt(img, 126, 64), ColorToRGB(clBtnFace)) << "outside the disc";
    EXPECT_EQ(colourAt(img, 125, 64), 0x0000FFu);

    float h, s, b;
    int changes = 0;
    wheel.OnChange = [&](TWinControl*) { ++changes; };
    pressAt(wheel, TPoint(0, 0));
    wheel.GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(s, 1) << "a corner lies beyond the rim";
    EXPECT_NEAR(h, 225, 0.001);
    pressAt(wheel, TPoint(64 + 30, 64));
    wheel.GetHSB(h, s, b);
    EXPECT_NEAR(s, 30.0f / 61, 1e-6);
    EXPECT_NEAR(h, 0, 1e-6);
    EXPECT_EQ(changes, 2);

    // saturation 1 at hue 0: the marker outline from (123, 62) to (129, 68), inverting the disc
    wheel.SetHSB(0, 1, 1);
    const QImage marked = grabControl(&wheel);
    wheel.DrawMarker();
    const QImage bare = grabControl(&wheel);
    EXPECT_EQ(colourAt(marked, 123, 65), inverted(colourAt(bare, 123, 65)));
    EXPECT_EQ(colourAt(marked, 125, 62), inverted(colourAt(bare, 125, 62)));
    EXPECT_EQ(colourAt(marked, 125, 67), inverted(colourAt(bare, 125, 67)));
    EXPECT_EQ(colourAt(marked, 122, 65), colourAt(bare, 122, 65));
    EXPECT_EQ(colourAt(marked, 125, 65), colourAt(bare, 125, 65)) << "hollow";
    EXPECT_EQ(colourAt(marked, 125, 68), colourAt(bare, 125, 68)) << "bottom edge left out";
}

TEST(ColorRect, SquareCornersSizesAndPicks)
{
    Host host;
    TColorRect rect;
    rect.SetBounds(0, 0, 134, 134);
    host.place(rect, 10, 10);
    rect.SetHSB(120, 0, 0);   // marker in the bottom-left corner, the square green
    QImage img = grabControl(&rect);
    EXPECT_EQ(colourAt(img, 0, 50), ColorToRGB(clBtnFace));
    EXPECT_EQ(colourAt(img, 3, 3), 0xFFFFFFu);
    EXPECT_EQ(colourAt(img, 130, 3), 0x00FF00u);
    EXPECT_EQ(colourAt(img, 130, 130), 0u);
    EXPECT_EQ(colourAt(img, 66, 3), RGB(128, 255, 128)) << "j = 63 of 127: 255 - 63 * 255 / 127";

    float h, s, b;
    struct Case {
        TPoint at;
        float s, b;
    } cases[] = {{{0, 0}, 0, 1}, {{131, 131}, 1, 0}, {{67, 67}, 0.5f, 0.5f}, {{3, 99}, 0, 0.25f}};
    for (const Case& c : cases) {
        pressAt(rect, c.at);
        rect.GetHSB(h, s, b);
        EXPECT_FLOAT_EQ(s, c.s) << c.at.X;
        EXPECT_FLOAT_EQ(b, c.b) << c.at.Y;
        EXPECT_FLOAT_EQ(h, 120);
    }
    // a drag beyond the control takes the clamped edge
    dragTo(rect, TPoint(67, 67), TPoint(200, -10));
    rect.GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(s, 1);
    EXPECT_FLOAT_EQ(b, 1);

    for (int width : {262, 263}) {
        TColorRect wide;
        wide.SetBounds(0, 0, width, 40);
        host.place(wide, 0, 200);
        img = grabControl(&wide);
        EXPECT_EQ(colourAt(img, 3, 3) == 0xFFFFFFu, width == 262) << width;
    }
}

TEST(ColorPickerPanels, BarsAndFieldsFollowTheUser)
{
    Host host;
    TColorWheelPanel wheelPanel;
    TColorRectPanel rectPanel;
    host.place(wheelPanel, 0, 0);
    host.place(rectPanel, 200, 0);
    float h, s, b;

    wheelPanel.SetHSB(30, 0.5f, 0.2f);
    dragTo(*wheelPanel.FBar, TPoint(8, 80), TPoint(8, 0));
    wheelPanel.GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_EQ(wheelPanel.FEdit->Position(), 100);
    pmtest::typeAndLeave(*wheelPanel.FEdit, "50");
    wheelPanel.GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(b, 0.505f);
    EXPECT_EQ(wheelPanel.FBar->Position(), 127);
    wheelPanel.FWheel->GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(b, 0.505f);
    EXPECT_FLOAT_EQ(h, 30);

    pmtest::typeAndLeave(*rectPanel.FEdit, "359");
    rectPanel.GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(h, 359);
    EXPECT_EQ(rectPanel.FBar->Position(), 254);
    // the hue ramp of the constructor ends on red, not on a hue past 360
    EXPECT_EQ(TColorRectPanel().FBar->FColors[255], 0x0000FF);
    EXPECT_EQ(TColorRectPanel().FBar->FColors[0], 0x0000FF);
}

TEST(ColorCombination, RingAndSquareGeometryAndDrags)
{
    Host host;
    TColorCombinationPanel panel;
    host.place(panel, 0, 0);
    TColorCombination& combo = *panel.FCombination;
    const auto g = combo.geometry();
    EXPECT_EQ(g.c, 65);
    EXPECT_EQ(g.inner, 51);
    EXPECT_EQ(g.outer, 62);
    EXPECT_EQ(g.x0, 29);
    EXPECT_EQ(g.x1, 101);
    EXPECT_EQ(g.side, 72);

    int changes = 0;
    panel.OnChange = [&](TWinControl*) { ++changes; };
    float h, s, b;
    pressAt(combo, TPoint(68, 68));
    panel.GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    EXPECT_FLOAT_EQ(h, 0);
    pressAt(combo, TPoint(65, 5));
    panel.GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(h, 270);
    EXPECT_FLOAT_EQ(s, 0.5f) << "a ring press keeps saturation and brightness";
    // a ring drag stays a hue drag across the square
    dragTo(combo, TPoint(125, 65), TPoint(60, 65));
    panel.GetHSB(h, s, b);
    EXPECT_FLOAT_EQ(h, 180);
    EXPECT_FLOAT_EQ(s, 0.5f);
    EXPECT_EQ(changes, 4);

    // the ring marker runs on radius 57: at hue 0 its outline spans 120..125 around row 66
    panel.SetHSB(0, 0, 1);
    const QImage marked = grabControl(&combo);
    combo.DrawMarkers();
    const QImage bare = grabControl(&combo);
    combo.DrawMarkers();
    EXPECT_EQ(colourAt(marked, 120, 66), inverted(colourAt(bare, 120, 66)));
    EXPECT_EQ(colourAt(marked, 125, 66), inverted(colourAt(bare, 125, 66)));
    EXPECT_EQ(colourAt(marked, 119, 66), colourAt(bare, 119, 66));
    EXPECT_EQ(colourAt(bare, 125, 20), ColorToRGB(clBtnFace));

    // where ring and square share a pixel the ring wins: at width 100 the square's corner
    // (22, 22) lies at distance 39, the ring's inner radius
    TColorCombination small;
    small.SetBounds(0, 0, 100, 100);
    host.place(small, 300, 0);
    const QImage img = grabControl(&small);
    EXPECT_EQ(colourAt(img, 22, 22), 0xFF3F00u) << "hue 225 on the ring";
}
