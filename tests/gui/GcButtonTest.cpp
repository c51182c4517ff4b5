// Push buttons on a real host window: the state machine driven by the mouse through the window,
// program presses, groups and their lifetime, and the framed look's rows.
#include "libs/GUI/GcButton.h"

#include "libs/GCL/ColorVCL.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/SkinModel.h"
#include "tests/gui/WidgetTestSupport.h"

#include <tinyxml.h>

#include <algorithm>

using widgettest::Counter;

namespace {

class GcButtonTest : public widgettest::WidgetTest {
protected:
    // Each button goes into made, so the fixture's destructor deletes it; a counter, when given,
    // receives the button's clicks.
    GcButton* make(int left = 10, Counter<GcButton*>* counter = nullptr)
    {
        auto* b = new GcButton(nullptr);
        made.push_back(b);
        b->setCaption("OK");
        place(*b, left, 10, 60, 20);
        if (counter)
            b->setOnClick(counter->make());
        return b;
    }
    // A press and a release through the button's host window at one point of the button.
    void click(GcButton* b) { pmtest::mouseClick(*b->getHost(), TPoint(20, 10)); }
    ~GcButtonTest() override
    {
        for (GcButton* b : made)
            delete b;
    }
    std::vector<GcButton*> made;
};

TEST_F(GcButtonTest, ToggleButtonGoesDownThenBackToHoverAndReportsBothClicks)
{
    Counter<GcButton*> clicks;
    GcButton* b = make(10, &clicks);
    b->setToggle(true);
    // A toggle button stays down after the first click; the second click lifts it, and since the
    // mouse is still over it the state is MouseOver.
    click(b);
    EXPECT_TRUE(b->isDown());
    click(b);
    EXPECT_EQ(b->getState(), GcButton::MouseOver);
    // Both clicks reach the handler, going down and coming back up.
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(GcButtonTest, GroupLatchesOneButtonAndCallsOnlyTheNewOne)
{
    Counter<GcButton*> first, second;
    GcButton* a = make(10, &first);
    GcButton* b = make(100, &second);
    auto* group = new GcButtonGroup;
    a->setGroup(group);
    b->setGroup(group);
    click(a);
    ASSERT_TRUE(a->isDown());
    ASSERT_EQ(first.count(), 1);
    // The handler is not called for a button that is already latched.
    click(a);   // a latched button pressed again stays down, silently
    EXPECT_TRUE(a->isDown());
    EXPECT_EQ(first.count(), 1);
    // Latching b lifts a without calling a's handler.
    click(b);
    EXPECT_TRUE(b->isDown());
    EXPECT_FALSE(a->isDown());
    EXPECT_EQ(first.count(), 1);
    EXPECT_EQ(second.count(), 1);
}

TEST_F(GcButtonTest, DragOutAndBackShowsNormalThenPressedAndClicksOnce)
{
    Counter<GcButton*> clicks;
    GcButton* b = make(10, &clicks);
    TWinControl& w = *b->getHost();
    pmtest::mousePress(w, TPoint(20, 10));
    EXPECT_EQ(b->getState(), GcButton::Pressed);
    // While the button is held, moving off it shows Normal, and coming back shows Pressed again.
    pmtest::mouseMove(w, TPoint(200, 10));
    EXPECT_EQ(b->getState(), GcButton::Normal);
    pmtest::mouseMove(w, TPoint(30, 10));
    EXPECT_EQ(b->getState(), GcButton::Pressed);
    // Released over the button: a single click, and MouseOver because the mouse is still on it.
    pmtest::mouseRelease(w, TPoint(30, 10));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(b->getState(), GcButton::MouseOver);
}

TEST_F(GcButtonTest, ReleaseOutsideClicksNothing)
{
    Counter<GcButton*> clicks;
    GcButton* b = make(10, &clicks);
    pmtest::mousePress(*b->getHost(), TPoint(20, 10));
    pmtest::mouseMove(*b->getHost(), TPoint(200, 10));
    // Released away from the button: no click, and the state is Normal.
    pmtest::mouseRelease(*b->getHost(), TPoint(200, 10));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(b->getState(), GcButton::Normal);
}

TEST_F(GcButtonTest, ClickOnPressCallsAtThePressOnly)
{
    Counter<GcButton*> clicks;
    GcButton* b = make(10, &clicks);
    b->setClickOnPress(true);
    // With click-on-press the handler runs at the press, and the release adds nothing.
    pmtest::mousePress(*b->getHost(), TPoint(20, 10));
    EXPECT_EQ(clicks.count(), 1);
    pmtest::mouseRelease(*b->getHost(), TPoint(20, 10));
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(GcButtonTest, PressFromCodeWorksOnDisabledButtonAndNotOnADownOne)
{
    Counter<GcButton*> clicks;
    GcButton* b = make(10, &clicks);
    // press() from code ignores the disabled state, latches the button down and calls the handler.
    b->setEnabled(false);
    b->press();
    EXPECT_TRUE(b->isDown());
    EXPECT_EQ(clicks.count(), 1);
    // A second press on a button that is already down calls nothing.
    b->press();
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(GcButtonTest, DoubleClickGivesTwoClicks)
{
    Counter<GcButton*> clicks;
    GcButton* b = make(10, &clicks);
    TWinControl& w = *b->getHost();
    // Press, release, the second press (reported as a double click) and its release.
    pmtest::mouseDoubleClick(w, TPoint(20, 10));
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(GcButtonTest, FramedButtonTwentyHighHasFaceRowsTwoToSeventeenAndEdgeBelow)
{
    auto* b = new GcButton(nullptr);
    made.push_back(b);
    b->setCaption("");
    place(*b, 10, 10, 60, 20);
    // With an empty caption and no phases this is the framed look, sampled at column 30 away from
    // the caption.
    const QImage img = grab(*b);
    const ColorVCL top(255, 255, 255, 255), bottom(198, 202, 219, 255);
    const int range[2] = {2, 18};
    ColorVCL expected;
    for (int y : {2, 9, 17}) {
        SCOPED_TRACE(y);
        // The face rows blend from white at row 2 toward (198, 202, 219) at row 18; rows 2, 9 and
        // 17 are checked against ColorVCL::blend for that range.
        ColorVCL::blend(expected, top, bottom, range, y);
        const unsigned c = rgb(img, 30, y);
        EXPECT_EQ(c, (expected.toRGB() & 0xFFFFFF));
    }
    // Rows 18 and 19 hold the bottom edge band, one row per pixel of its strip.
    GBitmap* strip = setup->skins->controlsSkin->getButtonPhases("BtnGrdBottom")->phase[0];
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(rgb(img, 30, 18 + i), strip->getBits()[i * strip->getSize().width] & 0xFFFFFF);
}

TEST_F(GcButtonTest, GroupEndsWithItsLastButtonOrLeavesItsButtonsWhenDeletedFirst)
{
    // Last button gone: the group deletes itself (ASan reports a leak or a double free).
    {
        auto* group = new GcButtonGroup;
        auto* a = new GcButton(nullptr);
        auto* b = new GcButton(nullptr);
        a->setGroup(group);
        b->setGroup(group);
        delete a;
        // Deleting a takes it out of the group, leaving one button; deleting b, the last, ends the
        // group.
        EXPECT_EQ(group->getButtons().size(), 1u);
        delete b;
    }
    // Group deleted first: its buttons are left without one and live on safely.
    {
        auto* group = new GcButtonGroup;
        auto* a = new GcButton(nullptr);
        a->setGroup(group);
        // Deleting the group first leaves a with no group, and setDown and delete still work on
        // it.
        delete group;
        EXPECT_EQ(a->getGroup(), nullptr);
        a->setDown(true);
        delete a;
    }
}

TEST_F(GcButtonTest, AButtonIsInOneGroupAtMostAndLeavesItWhenMovedOrDestroyed)
{
    // Joined twice, then destroyed: pressing another button of the group must not reach it
    // (ASan reports a read of freed memory).
    {
        Counter<GcButton*> clicks;
        GcButton* a = make(10);
        GcButton* b = make(100, &clicks);
        auto* group = new GcButtonGroup;
        a->setGroup(group);
        // Joining the same group twice does not add the button twice.
        a->setGroup(group);
        b->setGroup(group);
        EXPECT_EQ(group->getButtons(), (GcButtonVector{a, b}));
        // a is taken out of made, so the fixture does not delete it a second time.
        made.erase(std::find(made.begin(), made.end(), a));
        delete a;
        EXPECT_EQ(group->getButtons(), (GcButtonVector{b}));
        // Latching b walks the group's buttons; a must no longer be among them.
        click(b);
        EXPECT_TRUE(b->isDown());
        EXPECT_EQ(clicks.count(), 1);
    }
    // Moved to another group: the first group no longer holds it, and latching in one group
    // leaves the other's buttons alone.
    {
        GcButton* a = make(190);
        GcButton* b = make(280);
        GcButton* c = make(370);
        auto* first = new GcButtonGroup;
        auto* second = new GcButtonGroup;
        a->setGroup(first);
        b->setGroup(first);
        c->setGroup(second);
        // Moving b removes it from the first group and adds it at the end of the second, after c.
        b->setGroup(second);
        EXPECT_EQ(first->getButtons(), (GcButtonVector{a}));
        EXPECT_EQ(second->getButtons(), (GcButtonVector{c, b}));
        EXPECT_EQ(b->getGroup(), second);
        a->setDown(true);
        // a is down in the first group; b latching in the second group must not lift it.
        click(b);
        EXPECT_TRUE(a->isDown()) << "a is not in b's group";
        EXPECT_TRUE(b->isDown());
        // The last button leaving a group ends it (ASan reports a leak otherwise).
        a->setGroup(nullptr);
        EXPECT_EQ(a->getGroup(), nullptr);
        // c and b share the second group, so latching c lifts b.
        c->setDown(true);
        EXPECT_FALSE(b->isDown());
    }
}

} // namespace

namespace {

TEST_F(GcButtonTest, TemplatePhasesGiveThePictureLookElseTheFramedCaption)
{
    struct Case {
        const char* phases;
        bool framed;
    } cases[] = {{"SkinTutor.BrushButton1", false}, {"SkinTutor.NoSuchSet", true}, {"BrushButton1", true},
                 {"NoSkin.BrushButton1", true}, {"SkinTutor.BrushButton1.x", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phases);
        // The phases attribute names a skin and a set. Of these cases only an existing skin with
        // an existing set and no third part gives the picture look; every other case gives the
        // framed look.
        const std::string xml = std::string(R"(<Component name="b" caption="Go" width="70" height="22" phases=")") +
                                c.phases + R"("/>)";
        TiXmlDocument doc;
        doc.Parse(xml.c_str());
        GDlgCompPtrMap names;
        GcButton b(nullptr);
        ASSERT_TRUE(b.loadFromXml(doc.RootElement(), names));
        EXPECT_EQ(b.isFramed(), c.framed);
        if (c.framed) {
            EXPECT_EQ(b.getText(), GString("Go"));
            // The framed look keeps the caption, and its size constraints are fixed at the XML
            // width and height, 70 x 22.
            EXPECT_EQ(b.getConstraints(), GSizeConstraints(70, 22, 70, 22));
        } else {
            // The picture look takes 21 x 27, which is not the XML width and height.
            EXPECT_EQ(b.getSize(), GSize(21, 27));
        }
    }
}

TEST_F(GcButtonTest, PictureLookDrawsThePhaseOfTheState)
{
    GButtonPhases* set = setup->skins->tutorSkin->getButtonPhases("BrushButton1");
    ASSERT_NE(set, nullptr);
    GcButton* b = make();
    b->setPhases(set);
    // The first pixel row where the normal and the mouse-over pictures differ tells them apart.
    const GSize size = set->phase[0]->getSize();
    int at = -1;
    // Finds the first flat index where phase 0 differs from both phase 1 and phase 2, so the pixel
    // there can tell the normal picture from those two.
    for (int i = 0; i < size.width * size.height && at < 0; ++i)
        if ((set->phase[0]->getBits()[i] & 0xFFFFFF) != (set->phase[1]->getBits()[i] & 0xFFFFFF)
            && (set->phase[0]->getBits()[i] & 0xFFFFFF) != (set->phase[2]->getBits()[i] & 0xFFFFFF))
            at = i;
    ASSERT_GE(at, 0);
    // Turns the flat index into a column and a row of the phase picture.
    const int x = at % size.width, y = at / size.width;
    // Grabs again on each call, so every check sees the button as it is drawn at that moment.
    auto shown = [&] { return rgb(grab(*b), x, y); };
    auto phase = [&](int i) { return set->phase[i]->getBits()[at] & 0xFFFFFF; };
    EXPECT_EQ(shown(), phase(0));
    b->setDown(true);
    // Down shows phase 4, and down while disabled shows phase 3.
    EXPECT_EQ(shown(), phase(4));
    b->setEnabled(false);
    EXPECT_EQ(shown(), phase(3));
}

} // namespace
