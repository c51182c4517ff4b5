// Track bar on a real window: placement and pixel values, callbacks of code, drags, keys and the
// wheel, the template's default, and ranges or widths that leave nothing to divide by.
#include "libs/GUI/GcTrackBar.h"

#include "tests/gui/WidgetTestSupport.h"
#include "tests/support/CaptureThieves.h"

#include <tinyxml.h>

namespace {

// Records each change callback's tracking flag and the bar's position at the time of the call.
struct Changes {
    std::vector<bool> tracking;
    std::vector<int> values;
    void call(GcTrackBar* t, bool track)
    {
        tracking.push_back(track);
        values.push_back(t->getPosition());
    }
    // Binds call to this object as the bar's change callback.
    CbGcTrackBar* make() { return new GFunctor2_void<Changes, GcTrackBar*, bool>(this, &Changes::call); }
    int count(bool track) const { return int(std::count(tracking.begin(), tracking.end(), track)); }
};

class GcTrackBarTest : public widgettest::WidgetTest {
protected:
    GcTrackBarTest()
    {
        bar.setOnChange(changes.make());
        // 113 pixels wide with a 13-pixel thumb leaves 100 pixels of travel, one pixel per value
        // over 0..100.
        place(bar, 10, 10, 113, 20);
    }
    TWinControl& w() { return *bar.getHost(); }
    GcTrackBar bar{nullptr};
    Changes changes;
};

TEST_F(GcTrackBarTest, PlacesTheThumbAndReadsPressesAcrossTheRange)
{
    // Moving away and back checks the thumb's x against the final position: pixel 50 for value 50.
    bar.setPosition(50, false);
    bar.setPosition(49, false);
    bar.setPosition(50, false);
    EXPECT_EQ(bar.getThumbX(), 50);
    EXPECT_EQ(bar.getThumbY(), 2);
    // Pixel 6 maps to value 0; dragging to 300 goes past the end and clamps to 100.
    pmtest::mousePress(w(), TPoint(6, 10));
    EXPECT_EQ(bar.getPosition(), 0);
    EXPECT_EQ(bar.getPressPosition(), 0);
    pmtest::mouseMove(w(), TPoint(300, 10));   // held and dragged far beyond the right end
    EXPECT_EQ(bar.getPosition(), 100);
    EXPECT_EQ(bar.getThumbX(), 100);
    pmtest::mouseRelease(w(), TPoint(300, 10));
    // Pixel 112 lies past 106, the pixel for 100, and still reads 100.
    pmtest::mousePress(w(), TPoint(112, 10));
    pmtest::mouseRelease(w(), TPoint(112, 10));
    EXPECT_EQ(bar.getPosition(), 100);
    EXPECT_FALSE(changes.tracking.back());   // every release reports the end of a change
}

TEST_F(GcTrackBarTest, PixelsOfOneValueCallNothingWhileDragging)
{
    // With a maximum of 10, each value covers 10 pixels: thumb pixels 55 and 59 both read 5, so
    // the drag reports nothing.
    bar.setMax(10);
    bar.setPosition(5, false);
    changes.tracking.clear();
    pmtest::mousePress(w(), TPoint(55 + 6, 10));   // thumb pixel 55
    pmtest::mouseMove(w(), TPoint(59 + 6, 10));    // thumb pixel 59: still 5
    EXPECT_EQ(bar.getPosition(), 5);
    EXPECT_EQ(bar.getThumbX(), 59);
    EXPECT_TRUE(changes.tracking.empty());
    // The release reports once with tracking off, even though the value did not change.
    pmtest::mouseRelease(w(), TPoint(65, 10));
    EXPECT_EQ(changes.tracking, std::vector<bool>{false});
}

TEST_F(GcTrackBarTest, SetPositionClampsAndCallsBackOncePerChange)
{
    // 200 is clamped to 100 with one callback; setting 100 again adds none.
    bar.setPosition(200, true);
    EXPECT_EQ(bar.getPosition(), 100);
    bar.setPosition(100, true);
    EXPECT_EQ(changes.tracking, std::vector<bool>{false});
}

TEST_F(GcTrackBarTest, DragOverThreeValuesTracksThreeTimesThenEndsOnce)
{
    bar.setPosition(0, false);
    pmtest::mousePress(w(), TPoint(6, 10));
    for (int x : {7, 8, 9})
        pmtest::mouseMove(w(), TPoint(x, 10));
    pmtest::mouseRelease(w(), TPoint(9, 10));
    EXPECT_EQ(changes.count(true), 3);
    EXPECT_EQ(changes.count(false), 1);
    // Pixels 7, 8 and 9 give 1, 2 and 3 while tracking, and the release repeats 3 with tracking
    // off.
    EXPECT_EQ(changes.values, (std::vector<int>{1, 2, 3, 3}));
}

TEST_F(GcTrackBarTest, KeysAndWheelStepWhenFocusedAndStopAtTheEnds)
{
    // Pixel 56 gives value 50 and the press gives the bar focus, so keys reach it.
    pmtest::mouseClick(w(), TPoint(6 + 50, 10));   // a press gives the focus
    ASSERT_TRUE(bar.hasFocus());
    ASSERT_EQ(bar.getPosition(), 50);
    changes.tracking.clear();
    // Left and Down each step back one (50 to 48); Up, Right and Right step forward to 51; a wheel
    // delta of -120 steps back to 50.
    pmtest::keyClick(w(), Qt::Key_Left);
    pmtest::keyClick(w(), Qt::Key_Down);
    EXPECT_EQ(bar.getPosition(), 48);
    pmtest::keyClick(w(), Qt::Key_Up);
    pmtest::keyClick(w(), Qt::Key_Right);
    pmtest::keyClick(w(), Qt::Key_Right);
    EXPECT_EQ(bar.getPosition(), 51);
    pmtest::wheel(w(), TPoint(50, 10), -120);
    EXPECT_EQ(bar.getPosition(), 50);
    // Each of those five keys and the one wheel step reports with tracking off.
    EXPECT_EQ(changes.count(false), 6);
    bar.setPosition(100, false);
    changes.tracking.clear();
    // At the maximum, Right and Up neither move the bar nor call back.
    pmtest::keyClick(w(), Qt::Key_Right);
    pmtest::keyClick(w(), Qt::Key_Up);
    EXPECT_EQ(bar.getPosition(), 100);
    EXPECT_TRUE(changes.tracking.empty());
}

TEST_F(GcTrackBarTest, DoubleClickRestoresTheTemplateDefault)
{
    struct Case {
        const char* xml;
        int expected;
    };
    // DefPos sets the value a double click restores; without it, the loaded Pos of 30 is the
    // default.
    for (const Case& c : {Case{R"(<Component Min="0" Max="100" Pos="30" DefPos="70"/>)", 70},
                          Case{R"(<Component Min="0" Max="100" Pos="30"/>)", 30}}) {
        SCOPED_TRACE(c.xml);
        TiXmlDocument doc;
        doc.Parse(c.xml);
        GDlgCompPtrMap names;
        GcTrackBar t(nullptr);
        ASSERT_TRUE(t.loadFromXml(doc.RootElement(), names));
        place(t, 10, 50, 113, 20);
        EXPECT_EQ(t.getPosition(), 30);
        Changes seen;
        t.setOnChange(seen.make());
        t.setPosition(90, false);
        // Pixel 96 is where value 90 sits, so the double click lands on the thumb before
        // restoring.
        pmtest::mouseDoubleClick(*t.getHost(), TPoint(90 + 6, 10));
        EXPECT_EQ(t.getPosition(), c.expected);
        ASSERT_FALSE(seen.tracking.empty());
        EXPECT_FALSE(seen.tracking.back());
    }
}

TEST_F(GcTrackBarTest, NoRangeOrNoRoomLeavesTheThumbAtZeroAndTheValueAtTheMinimum)
{
    // With min equal to max there is nothing to divide by: the thumb stays at 0 and a click keeps
    // 40.
    bar.setMin(40);
    bar.setMax(40);
    bar.setPosition(40, false);
    bar.setSize(120, 20);
    EXPECT_EQ(bar.getThumbX(), 0);
    pmtest::mouseClick(w(), TPoint(80, 10));
    EXPECT_EQ(bar.getPosition(), 40);

    bar.setMax(100);
    // A width equal to the thumb's leaves no travel, so clicks and setPosition leave the thumb at
    // pixel 0.
    bar.setSize(13, 20);   // exactly the thumb's width: no room to travel
    pmtest::mouseClick(w(), TPoint(10, 10));
    EXPECT_EQ(bar.getPosition(), 40);
    bar.setPosition(90, false);
    EXPECT_EQ(bar.getThumbX(), 0);
    // Painting is exercised at this zero-travel width as well.
    bar.repaint();
}

TEST_F(GcTrackBarTest, PaintsTheRailAndTheThumbFromTheResources)
{
    bar.setPosition(0, false);
    const QImage img = grab(bar);
    // The thumb covers the left end; the rail's middle column repeats along rows 7..11.
    const unsigned railMiddle = rgb(img, 60, 9);
    EXPECT_EQ(rgb(img, 90, 9), railMiddle);
    EXPECT_NE(rgb(img, 60, 1), railMiddle);
    // The thumb moves: both its old and its new place change.
    bar.setPosition(100, false);
    const QImage moved = grab(bar);
    auto differs = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < 20; ++y)
                if (rgb(moved, x, y) != rgb(img, x, y))
                    return true;
        return false;
    };
    // Moving from 0 to 100 changes pixels 0..12 and 100..112, where the thumb was and now is, but
    // not 30..79.
    EXPECT_TRUE(differs(0, 13));
    EXPECT_TRUE(differs(100, 113));
    EXPECT_FALSE(differs(30, 80));
}

} // namespace

TEST_F(GcTrackBarTest, ADragCutOffByALostCaptureEndsAndTheNextPressDragsAgain)
{
    // Each thief takes the mouse capture away from the bar in its own way.
    for (const pmtest::CaptureThief& thief : pmtest::captureThieves()) {
        SCOPED_TRACE(thief.what);
        pmtest::showActive(form);
        bar.setPosition(0, false);
        changes = Changes();
        // Press at 6 gives 0 and the move to 8 gives 2, with the capture held by the bar.
        pmtest::mousePress(w(), TPoint(6, 10));
        pmtest::mouseMove(w(), TPoint(8, 10));
        ASSERT_EQ(GetCapture(), w().Handle());
        thief.take();
        EXPECT_EQ(GetCapture(), 0u);
        EXPECT_FALSE(bar.isMouseCaptured());
        // Losing the capture ends the drag with one non-tracking callback at its last value, 2.
        EXPECT_EQ(changes.count(false), 1) << "the drag ended with its last value";
        EXPECT_EQ(changes.values.back(), 2);
        // The release went elsewhere; the next press takes the capture again and drags.
        pmtest::showActive(form);
        // The release goes to the form, as it would once the capture is gone.
        pmtest::mouseRelease(form, TPoint(399, 299));
        // Pixel 9 gives 3 and the move to 10 gives 4, which shows the next press drags normally.
        pmtest::mousePress(w(), TPoint(9, 10));
        EXPECT_EQ(GetCapture(), w().Handle());
        pmtest::mouseMove(w(), TPoint(10, 10));
        pmtest::mouseRelease(w(), TPoint(10, 10));
        EXPECT_EQ(bar.getPosition(), 4);
        EXPECT_EQ(GetCapture(), 0u);
    }
}
