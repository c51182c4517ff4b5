// GcComponent: defaults and size rules, mouse rules on real host windows, painting, template
// attributes.
#include "libs/GUI/GcComponent.h"

#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GCanvas.h"
#include "libs/GUI/GcContainer.h"

#include "platform/vcl/Forms.h"
#include "platform/win32/MessageBox.h"
#include "tests/support/WindowInput.h"

#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include "tests/support/RecordedBoxes.h"

#include <gtest/gtest.h>

#include "platform/vcl/Paint.h"

#include <QCoreApplication>
#include <vector>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

// Records the calls that the mouse rules and the layout triggers make.
class Probe : public GcComponent {
public:
    using GcComponent::GcComponent;
    // Names of the handlers called, in call order. Each test compares the whole list against an
    // expected sequence, so each override that matters pushes exactly one entry.
    std::vector<std::string> log;
    // Counts layoutChanged calls. The tests use it to show that constraints, fixed size and
    // visibility trigger a layout only when the value actually changes.
    int layoutChanges = 0;
    int visibilityChanges = 0;
    // Records the press, then passes it to the base class so that its own handling still runs; the
    // capture checks after a press depend on it.
    void mouseDown(TShiftState s, const GPoint& p) override
    {
        log.push_back("down");
        GcComponent::mouseDown(s, p);
    }
    // Records before forwarding. The expected logs put "click" ahead of "up", so the click is
    // raised before mouseUp is entered.
    void mouseUp(TShiftState s, const GPoint& p) override
    {
        log.push_back("up");
        GcComponent::mouseUp(s, p);
    }
    // Replaces the base click entirely, so a logged "click" is the only trace a click leaves.
    void click(TShiftState, const GPoint&) override { log.push_back("click"); }
    void mouseEnter() override { log.push_back("enter"); }
    // Records, then forwards to the base class so that its own leave handling still runs.
    void mouseLeave() override
    {
        log.push_back("leave");
        GcComponent::mouseLeave();
    }
    // Replaces the base handler, so the count is all these calls do.
    void layoutChanged() override { ++layoutChanges; }
    void visibilityChanged() override { ++visibilityChanges; }
};

using Log = std::vector<std::string>;

// A probe of 50 x 40 on a form.
struct OnForm {
    // The form is 200 x 150, so the probe at (10, 10) leaves form area around it. A move to (150,
    // 100) on the form is outside the probe.
    TForm form;
    Probe probe{nullptr};
    OnForm()
    {
        form.SetBounds(0, 0, 200, 150);
        probe.setBounds(10, 10, 50, 40);
        // Bounds are set before the host gets its parent window, so the host is created at its
        // final place.
        probe.setParentWindow(&form);
        // Shown and active, so the synthetic mouse input below reaches real host windows.
        pmtest::showActive(form);
    }
    // The probe's own host window; points given to it are local to the probe, with (0, 0) at its
    // top-left corner.
    TWinControl& w() { return *probe.getHost(); }
};

// Drops the alpha byte and leaves 0xRRGGBB; an opaque blue pixel 0xFF0000FF gives 0x0000FF.
unsigned rgb(const QImage& img, int x, int y)
{
    return img.pixel(x, y) & 0xFFFFFF;
}

} // namespace

TEST(GcComponent, NewComponentDefaults)
{
    Probe c(nullptr);
    EXPECT_EQ(c.getName(), GString("Unnamed"));
    // Region 1 is the band that BorderLayout places along the top, as the layout tests show.
    EXPECT_EQ(c.getBorderRegion(), 1) << "North";
    EXPECT_EQ(c.getPreferredSize(), GSize(0, 0));
    // A new component accepts any size up to 65536 each way.
    EXPECT_EQ(c.getConstraints(), GSizeConstraints(0, 0, 65536, 65536));
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(c.isEnabled());
    EXPECT_EQ(c.getSize(), GSize(0, 0));
}

TEST(GcComponent, SizesAreClampedByTheConstraints)
{
    Probe c(nullptr);
    // Width 100000 is cut to the maximum 65536; height 5 stays because the minimum is 0.
    c.setSize(100000, 5);
    EXPECT_EQ(c.getSize(), GSize(65536, 5));
    EXPECT_EQ(c.getHost()->Width(), 65536) << "the host takes the stored size";

    c.setConstraints(GSizeConstraints(20, 10, 50, 30));
    // Width 5 is raised to the minimum 20 and height 100 lowered to the maximum 30. GRect takes
    // left, top, right and bottom, so the result is (0, 0, 20, 30).
    c.setBounds(0, 0, 5, 100);
    EXPECT_EQ(c.getBoundsRect(), GRect(0, 0, 20, 30));
    EXPECT_EQ(c.getSize(), GSize(20, 30));
}

TEST(GcComponent, ConstraintsAndFixedSizeTriggerLayoutOnlyOnChange)
{
    Probe c(nullptr);
    const GSizeConstraints limits(20, 10, 50, 30);
    c.setConstraints(limits);
    // Setting equal limits a second time must not trigger another layout.
    c.setConstraints(limits);
    EXPECT_EQ(c.layoutChanges, 1);
    EXPECT_EQ(c.getHost()->Constraints.MaxWidth(), 50) << "given to the host window";

    Probe f(nullptr);
    // A fixed size becomes the preferred size and both the minimum and the maximum.
    f.setFixedSize(GSize(80, 20));
    EXPECT_EQ(f.getPreferredSize(), GSize(80, 20));
    EXPECT_EQ(f.getConstraints(), GSizeConstraints(80, 20, 80, 20));
    EXPECT_EQ(f.getHost()->Constraints.MinWidth(), 0) << "not copied to the host window";
    EXPECT_EQ(f.layoutChanges, 1);
    f.setFixedSize(GSize(80, 20));
    EXPECT_EQ(f.layoutChanges, 1);
}

TEST(GcComponent, HidingAHiddenComponentChangesNothing)
{
    Probe c(nullptr);
    // One real change raises both a visibility and a layout notice.
    c.setVisible(false);
    EXPECT_EQ(c.visibilityChanges, 1);
    EXPECT_EQ(c.layoutChanges, 1);
    c.setVisible(false);
    EXPECT_EQ(c.visibilityChanges, 1);
    EXPECT_EQ(c.layoutChanges, 1);
}

TEST(GcComponent, PressAndReleaseInsideClick)
{
    OnForm f;
    // The first move gives the hover (enter) that a later click needs.
    pmtest::mouseMove(f.w(), TPoint(5, 5));
    pmtest::mousePress(f.w(), TPoint(5, 5));
    EXPECT_TRUE(f.probe.isMouseCaptured());
    // (6, 6) is still inside the 50 x 40 probe, so press and release together make a click.
    pmtest::mouseRelease(f.w(), TPoint(6, 6));
    // Delivers any notices posted during the release before the log is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.probe.log, (Log{"enter", "down", "click", "up"}));
    EXPECT_FALSE(f.probe.isMouseCaptured());
    // The window system's capture is released as well, not just the component's flag.
    EXPECT_EQ(GetCapture(), 0u);
}

TEST(GcComponent, DraggingOutBeforeTheReleaseGivesNoClick)
{
    OnForm f;
    pmtest::mouseMove(f.w(), TPoint(5, 5));
    pmtest::mousePress(f.w(), TPoint(5, 5));
    pmtest::mouseMove(f.w(), TPoint(70, 5));   // outside the 50 pixels
    pmtest::mouseRelease(f.w(), TPoint(70, 5));
    // The leave notification armed by the release arrives (once: the window system's leave and
    // the one posted for a pointer already outside are one notice).
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The first leave comes while the pointer is dragged out under capture, the second after the
    // release. There is no click because the release was outside.
    EXPECT_EQ(f.probe.log, (Log{"enter", "down", "leave", "up", "leave"}));
}

TEST(GcComponent, NoClickWithoutHoverAndNoneForTheRightButton)
{
    OnForm f;
    // The pointer rests where the component then appears: it never moved over the component.
    f.probe.hide();
    pmtest::mouseMove(f.form, TPoint(15, 15));
    f.probe.show();
    // Clears anything logged while the probe was shown, so only the press and release are
    // compared.
    f.probe.log.clear();
    pmtest::mousePress(f.w(), TPoint(5, 5));
    pmtest::mouseRelease(f.w(), TPoint(5, 5));
    // Without a hover there is no enter and no click, only the raw press and release.
    EXPECT_EQ(f.probe.log, (Log{"down", "up"}));

    OnForm g;
    pmtest::mouseMove(g.w(), TPoint(5, 5));
    g.probe.log.clear();
    // A right-button press logs nothing and takes no capture.
    pmtest::mousePress(g.w(), TPoint(5, 5), Qt::RightButton);
    pmtest::mouseRelease(g.w(), TPoint(5, 5), Qt::RightButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(g.probe.log.empty());
    EXPECT_FALSE(g.probe.isMouseCaptured());
}

TEST(GcComponent, HoverEntersOnceAndLeavesOnTheSystemsNotice)
{
    OnForm f;
    pmtest::mouseMove(f.w(), TPoint(5, 5));
    // Further moves inside the probe do not repeat the enter.
    pmtest::mouseMove(f.w(), TPoint(6, 5));
    pmtest::mouseMove(f.w(), TPoint(7, 5));
    EXPECT_EQ(f.probe.log, (Log{"enter"}));
    EXPECT_TRUE(f.probe.isMouseOver());
    // (150, 100) is on the form outside the probe, so the move gives the leave.
    pmtest::mouseMove(f.form, TPoint(150, 100));   // out onto the form
    EXPECT_EQ(f.probe.log, (Log{"enter", "leave"}));
    EXPECT_FALSE(f.probe.isMouseOver());
}

TEST(GcComponent, CursorShapesById)
{
    OnForm f;
    pmtest::mouseMove(f.w(), TPoint(5, 5));
    // Each id the call accepts answers true and sets the shape; an id it does not accept answers
    // false and leaves the cursor as it was.
    EXPECT_TRUE(GcComponent::setCursorShape(-4));
    EXPECT_EQ(f.w().Widget()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(GcComponent::setCursorShape(5));
    EXPECT_FALSE(GcComponent::setCursorShape(-15));
    EXPECT_EQ(f.w().Widget()->cursor().shape(), Qt::PointingHandCursor) << "an unknown id changes nothing";
    // The component's cursor takes effect on the next move over it, as the following move and
    // check show.
    EXPECT_TRUE(f.probe.setCursor(-7));
    pmtest::mouseMove(f.w(), TPoint(6, 5));
    EXPECT_EQ(f.w().Widget()->cursor().shape(), Qt::ForbiddenCursor) << "re-applied on every move";
}

TEST(GcComponent, DoubleBufferedComponentPaintsItsBackground)
{
    TForm form;
    form.SetBounds(0, 0, 100, 100);
    Probe c(nullptr);
    // The buffered path, checked by grabbing the host widget while the form is never shown.
    c.setDoubleBuffered(true);
    c.setBackgroundColor(GColor(0, 0, 255, 255));
    c.setBounds(0, 0, 30, 20);
    c.setParentWindow(&form);
    QImage img = c.getHost()->Widget()->grab().toImage();
    // The grab has the component's own 30 x 20 size; both corners, (0, 0) and (29, 19), carry the
    // background.
    ASSERT_EQ(img.size(), QSize(30, 20));
    EXPECT_EQ(rgb(img, 0, 0), 0x0000FFu);
    EXPECT_EQ(rgb(img, 29, 19), 0x0000FFu);
}

TEST(GcComponent, ParentColourIsInheritedUntilAnOwnColourIsSet)
{
    TForm form;
    form.SetBounds(0, 0, 100, 100);
    // A container with no layout manager, so the child keeps the bounds set below.
    GcContainer box(nullptr, nullptr);
    box.setBackgroundColor(GColor(255, 0, 0, 255));
    box.setBounds(0, 0, 80, 80);
    box.setParentWindow(&form);
    // Owned by the container, so it is deleted with it, as the ownership case below shows.
    Probe* child = new Probe(&box);
    child->setBounds(5, 5, 20, 20);
    box.add(child);
    QImage img = child->getHost()->Widget()->grab().toImage();
    // The child has no colour of its own yet and shows the container's red.
    EXPECT_EQ(rgb(img, 3, 3), 0xFF0000u) << "the container's colour";
    child->setBackgroundColor(GColor(0, 255, 0, 255));
    // Marks the child for repainting before the next grab.
    child->invalidate();
    img = child->getHost()->Widget()->grab().toImage();
    EXPECT_EQ(rgb(img, 3, 3), 0x00FF00u);
}

TEST(GcComponent, TemplateAttributes)
{
    // Collects the message boxes raised while it lives, so the duplicate-name message can be
    // checked.
    pmtest::RecordedBoxes recorded;
    TiXmlDocument doc;
    // The first element's height "20x" is read as 20, giving bounds (3, 4, 63, 24). The second
    // element repeats the name on purpose.
    doc.Parse("<Component name=\"CbFormats\" caption=\"Formats\" hint=\"Pick one\" left=\"3\" top=\"4\""
              " width=\"60\" height=\"20x\" ParentColor=\"false\" PrefWidth=\"70\"/>"
              "<Component name=\"CbFormats\" PrefWidth=\"70\" PrefHeight=\"25\"/>");
    const TiXmlElement* first = doc.FirstChildElement("Component");
    const TiXmlElement* second = first->NextSiblingElement("Component");
    GDlgCompPtrMap names;
    Probe a(nullptr), b(nullptr);
    // These bounds are replaced by the template's left, top, width and height.
    a.setBounds(0, 0, 10, 10);
    ASSERT_TRUE(a.loadFromXml(first, names));
    EXPECT_EQ(a.getName(), GString("CbFormats"));
    // Loading registers the component in the dialog's map under its name.
    EXPECT_EQ(names.valueOr("CbFormats", nullptr), &a);
    EXPECT_EQ(a.getCaption(), GString("Formats"));
    EXPECT_EQ(a.getHost()->Text(), "Formats");
    EXPECT_EQ(a.getHint(), GString("Pick one"));
    EXPECT_EQ(a.getBoundsRect(), GRect(3, 4, 63, 24));
    EXPECT_FALSE(a.getParentColor());
    EXPECT_EQ(a.getPreferredSize(), GSize(0, 0)) << "PrefWidth alone changes nothing";

    // A repeated name fails, raises one message box and leaves the map pointing at the first
    // component.
    EXPECT_FALSE(b.loadFromXml(second, names)) << "a name already in the dialog";
    ASSERT_EQ(recorded.boxes.size(), 1u);
    EXPECT_NE(recorded.boxes[0].text.find("[GUIDialog] Doubled component name: CbFormats"), std::string::npos);
    EXPECT_EQ(names.valueOr("CbFormats", nullptr), &a);

    int v = 7;
    // A missing attribute answers false and leaves the variable as it was.
    EXPECT_FALSE(GcComponent::readIntAttribute(second, "missing", v));
    EXPECT_EQ(v, 7);
    bool flag = true;
    // "Formats" is not a boolean, so the read fails and the flag keeps its value.
    EXPECT_FALSE(GcComponent::readBoolAttribute(first, "caption", flag));
    EXPECT_TRUE(flag);
}

TEST(GcComponent, OwnerDeletesOwnedComponents)
{
    struct Counted : GcComponent {
        int* deaths;
        Counted(GcComponent* o, int* d) : GcComponent(o), deaths(d) {}
        // Each destruction is counted, so the total shows how many owned components the owner took
        // down.
        ~Counted() override { ++*deaths; }
    };
    int deaths = 0;
    auto* owner = new GcComponent(nullptr);
    auto* a = new Counted(owner, &deaths);
    new Counted(a, &deaths);   // owned by a, deleted with it
    new Counted(owner, &deaths);
    EXPECT_TRUE(owner->ownsComponent(a));
    // Deleting the owner takes a, the grandchild owned by a, and the third component: 3 deaths.
    delete owner;
    EXPECT_EQ(deaths, 3);
}

namespace {
// Paints a green square over its background through the overlay canvas.
class Overlaid : public GcComponent {
public:
    using GcComponent::GcComponent;
    // GRect is left, top, right, bottom, so pixels 2..5 turn green. Pixel (6, 6) stays at the
    // background, as checked below.
    void paintOverlay(GCanvas* c) override { (void)c->fillRect(GRect(2, 2, 6, 6), GColor(0, 255, 0, 255)); }
};
} // namespace

TEST(GcComponent, OverlayPaintsOverTheBackgroundWithOrWithoutBuffer)
{
    // The overlay must land on the background on both paint paths.
    for (bool buffered : {false, true}) {
        TForm form;
        form.SetBounds(0, 0, 50, 50);
        Overlaid c(nullptr);
        c.setDoubleBuffered(buffered);
        c.setBackgroundColor(GColor(255, 0, 0, 255));
        c.setBounds(0, 0, 10, 10);
        c.setParentWindow(&form);
        QImage img = c.getHost()->Widget()->grab().toImage();
        EXPECT_EQ(rgb(img, 3, 3), 0x00FF00u) << buffered;
        EXPECT_EQ(rgb(img, 6, 6), 0xFF0000u) << buffered;
        EXPECT_EQ(rgb(img, 0, 9), 0xFF0000u) << buffered;
    }
}

namespace {
// Records the clip rectangle its overlay canvas answers in every paint.
class ClipProbe : public GcComponent {
public:
    using GcComponent::GcComponent;
    std::vector<GRect> clips;
    // Only the clip is recorded; nothing is drawn.
    void paintOverlay(GCanvas* c) override { clips.push_back(c->getClipRect()); }
};
} // namespace

TEST(GcComponent, APaintSeesOnlyTheInvalidatedPartThroughItsCanvas)
{
    for (bool buffered : {false, true}) {
        TForm form;
        form.SetBounds(0, 0, 50, 50);
        ClipProbe c(nullptr);
        c.setDoubleBuffered(buffered);
        c.setBounds(0, 0, 30, 20);
        c.setParentWindow(&form);
        form.Show();
        // Pumped several times so that the first full paint has happened before the log is
        // cleared.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_FALSE(c.clips.empty()) << buffered;
        c.clips.clear();
        TRect part(3, 4, 8, 9);
        // Invalidates only (3, 4, 8, 9) without erasing; exactly one paint must follow.
        InvalidateRect(c.getHost()->Handle(), &part, false);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(c.clips.size(), 1u) << buffered;
        // Only the unbuffered path is checked for the exact clip; the buffered path is checked for
        // the paint count alone.
        if (!buffered) {
            EXPECT_TRUE(c.clips[0] == GRect(3, 4, 8, 9)) << "the host's canvas is clipped to the update region";
        }
        c.invalidate();
        // update paints at once, with no message loop, and the whole 30 x 20 area was invalidated.
        c.update();
        ASSERT_EQ(c.clips.size(), 2u) << "update paints at once";
        if (!buffered) {
            EXPECT_TRUE(c.clips[1] == GRect(0, 0, 30, 20));
        }
    }
}

TEST(GcComponent, GradientStripsFollowTheBitmapsFirstRowOrColumn)
{
    TForm form;
    form.SetBounds(0, 0, 50, 50);
    Probe c(nullptr);
    c.setBackgroundColor(GColor(0, 0, 0, 255));
    c.setBounds(0, 0, 20, 20);
    c.setParentWindow(&form);
    (void)c.getHost()->Widget()->grab();   // the first paint, so later drawing stays
    // A 3 x 2 bitmap whose pixels are 0x00RRGGBB words, row after row.
    GBitmap strip(3, 2);
    const std::uint32_t first[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};   // red, green, blue
    for (int i = 0; i < 3; ++i) {
        strip.getBits()[i] = first[i];
        strip.getBits()[3 + i] = 0x00FFFFFF;   // the second row takes no part
    }
    // Horizontal: each first-row pixel fills one column, starting at x 1, over rows 2 up to but
    // not including 5. (4, 3) lies past the three columns and (1, 5) below the rows, so both stay
    // black.
    c.drawGradientStrip(true, strip, 2, 5, 1);   // columns 1..3, rows 2..4
    QImage img = c.getHost()->Widget()->grab().toImage();
    EXPECT_EQ(rgb(img, 1, 2), 0xFF0000u);
    EXPECT_EQ(rgb(img, 2, 4), 0x00FF00u);
    EXPECT_EQ(rgb(img, 3, 3), 0x0000FFu);
    EXPECT_EQ(rgb(img, 4, 3), 0u);
    EXPECT_EQ(rgb(img, 1, 5), 0u);
    c.drawGradientStrip(false, strip, 10, 12, 8);   // first column only: rows 8..9, columns 10..11
    img = c.getHost()->Widget()->grab().toImage();
    // In the vertical strip the first column's red (row 0) and white (row 1) fill rows 8 and 9
    // across columns 10..11; row 10 stays black.
    EXPECT_EQ(rgb(img, 10, 8), 0xFF0000u);
    EXPECT_EQ(rgb(img, 11, 9), 0xFFFFFFu);
    EXPECT_EQ(rgb(img, 11, 10), 0u);
}

namespace {
// Deletes itself from one handler, as a dialog button that closes its dialog does.
class SelfDeleting : public GcComponent {
public:
    // on_ names the handler that deletes the component.
    SelfDeleting(std::vector<std::string>* log, const std::string& on) : GcComponent(nullptr), log_(log), on_(on) {}
    ~SelfDeleting() override { log_->push_back("deleted"); }
    void click(TShiftState, const GPoint&) override { called("click"); }
    void mouseEnter() override { called("enter"); }
    void mouseLeave() override { called("leave"); }
    // Moves are logged but never delete, so the log shows whether a move still arrived after an
    // enter.
    void mouseMove(TShiftState, const GPoint&) override { log_->push_back("move"); }
    // Logs and forwards, so the base release handling, which ends the capture, still runs.
    void mouseUp(TShiftState s, const GPoint& p) override
    {
        log_->push_back("up");
        GcComponent::mouseUp(s, p);
    }

private:
    // Deletes the object from inside its own handler; after this nothing may touch it, which is
    // what the expected logs and the capture check verify.
    void called(const std::string& what)
    {
        log_->push_back(what);
        if (what == on_)
            delete this;
    }
    std::vector<std::string>* log_;
    std::string on_;
};
} // namespace

TEST(GcComponent, AComponentDeletedByItsOwnHandlerGetsNoFurtherCalls)
{
    struct Case {
        const char* deleteOn;
        Log expected;
    } cases[] = {
        {"click", {"enter", "move", "click", "deleted"}},   // no mouseUp after the click
        {"enter", {"enter", "deleted"}},                     // no mouseMove after the enter
        {"leave", {"enter", "move", "leave", "deleted"}},    // dragged out under capture
    };
    for (const Case& c : cases) {
        TForm form;
        form.SetBounds(0, 0, 100, 100);
        Log log;
        auto* comp = new SelfDeleting(&log, c.deleteOn);
        comp->setBounds(0, 0, 30, 20);
        comp->setParentWindow(&form);
        pmtest::showActive(form);
        TWinControl& w = *comp->getHost();
        // Starting on the form outside the component makes the next move an enter.
        pmtest::mouseMove(form, TPoint(80, 80));   // the pointer comes from elsewhere on the form
        pmtest::mouseMove(w, TPoint(5, 5));
        ASSERT_FALSE(log.empty()) << c.deleteOn;
        // Once the enter has deleted the component there is nothing left to press on.
        if (log.back() != "deleted") {
            pmtest::mousePress(w, TPoint(5, 5));
            if (std::string(c.deleteOn) == "leave")
                pmtest::mouseMove(w, TPoint(50, 5));
            else
                pmtest::mouseRelease(w, TPoint(5, 5));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(log, c.expected) << c.deleteOn;
        // The capture ends even when the component is deleted mid-gesture.
        EXPECT_EQ(GetCapture(), 0u) << c.deleteOn;
    }
}

TEST(GcComponent, APressWaitingInTheQueueIsSeenAndStillDelivered)
{
    OnForm f;
    Probe other(nullptr);
    other.setBounds(100, 10, 50, 40);
    other.setParentWindow(&f.form);
    pmtest::mouseMove(f.w(), TPoint(5, 5));
    f.probe.log.clear();
    // Nothing is queued yet after the hover.
    EXPECT_FALSE(f.probe.isMouseDownPending());

    // Input the window system has queued while a long task runs.
    QWindow* window = pmtest::windowOf(f.form);
    // Posts a mouse event to the form's top window at the component's point (5, 5), mapped into
    // window coordinates. Buttons count as held only for a press.
    auto queued = [&](TWinControl& c, QEvent::Type type, Qt::MouseButton b) {
        const QPoint p = pmtest::inWindow(c, TPoint(5, 5));
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(b) : Qt::NoButton;
        QCoreApplication::postEvent(window, new QMouseEvent(type, QPointF(p), QPointF(window->mapToGlobal(p)), b, held,
                                                            Qt::NoModifier));
    };
    queued(*other.getHost(), QEvent::MouseButtonPress, Qt::LeftButton);
    queued(*other.getHost(), QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(f.probe.isMouseDownPending()) << "a press on another component";
    // The pending press is reported only to the component under its point.
    EXPECT_TRUE(other.isMouseDownPending());
    queued(*f.probe.getHost(), QEvent::MouseButtonPress, Qt::RightButton);
    queued(*f.probe.getHost(), QEvent::MouseButtonRelease, Qt::RightButton);
    // A right-button press and release are queued for the probe but do not count.
    EXPECT_FALSE(f.probe.isMouseDownPending()) << "only the left button counts";
    queued(*f.probe.getHost(), QEvent::MouseButtonPress, Qt::LeftButton);
    // Asking twice gives the same answer because the press stays in the queue.
    EXPECT_TRUE(f.probe.isMouseDownPending());
    EXPECT_TRUE(f.probe.isMouseDownPending()) << "peeking leaves it in the queue";
    EXPECT_TRUE(f.probe.log.empty()) << "nothing was handled while the task asked";

    QCoreApplication::processEvents();
    // The probe gets only "down" because its release was never queued; the other component gets
    // its queued press and release.
    EXPECT_EQ(f.probe.log, (Log{"down"})) << "handled once the message loop runs, once";
    EXPECT_EQ(other.log, (Log{"down", "up"})) << "in the order they came";
    EXPECT_FALSE(f.probe.isMouseDownPending());
    // The probe's press was never followed by a release, so the capture it left is let go here.
    ReleaseCapture();
}
