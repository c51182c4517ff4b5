// The object manager driven through its window: eyes, rows, blend mode and transparency, with a
// real picture window for the live repaint.
#include "canvas/windows/ObjectManager.h"

#include "libs/GUI/GcTrackBar.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/canvas/frame/FrameTestSupport.h"
#include "tests/support/RecordedBoxes.h"

#include <gtest/gtest.h>

namespace {

using frametest::FrameTest;

class ObjectManagerTest : public FrameTest {
protected:
    ObjectManagerTest()
    {
        // Every test gets a manager of 184 x 300 that is already shown as the active window before
        // its body runs.
        manager.SetBounds(0, 0, 184, 300);
        pmtest::showActive(manager);
    }

    // A white background of w x h and, over it, objects of 20 x 20 filled with the colours, the
    // last one current; the undo list is ready.
    static PM::Picture* picture(int w, int h, const std::vector<std::uint32_t>& objects)
    {
        // Objects sit 30 pixels apart from x 10. Each is inserted at the top, so object i ends up
        // as layer i + 1 over the background at layer 0. The caller owns the picture: the tests
        // wrap it in a unique_ptr or hand it to a frame.
        auto* p = new PM::Picture(GSize(w, h));
        p->layer(0)->pixMap(false)->fill(0xFFFFFFFFu);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            auto* o = new PM::Object(GPoint(10 + 30 * int(i), 10), GSize(20, 20), p);
            o->pixMap(false)->fill(objects[i]);
            o->setName(GString(("Object " + std::to_string(i + 1)).c_str()));
            EXPECT_TRUE(p->insertLayer(o, p->layerCount()));
        }
        EXPECT_TRUE(p->setCurrentLayer(p->layerCount() - 1));
        EXPECT_TRUE(p->startDefaultSession());
        return p;
    }

    TPoint cellCentre(int col, int row)
    {
        const TRect r = manager.Grid()->CellRect(col, row);
        // Integer halves of the cell's edges give its centre, so a click lands inside the cell
        // whatever its size.
        return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    void clickCell(int col, int row) { pmtest::mouseClick(*manager.Grid(), cellCentre(col, row)); }
    // Looks up the row that shows the layer, because rows run from the topmost object down while
    // the tests name layers by index.
    void clickEye(int layerIndex) { clickCell(0, manager.RowOfLayer(layerIndex)); }

    TObjectManager manager;
};

TEST_F(ObjectManagerTest, ThumbnailsKeepTheAspectWithinThirtyTwoByTwenty)
{
    struct Case {
        int w, h, tw, th;
    };
    // 200 x 320 keeps height 20 and width 200 * 20 / 320 = 12.5, cut to 12. 6000 x 4000 gives 30 x
    // 20. The extreme shapes 5000 x 1 and 1 x 5000 show that neither side drops below 1.
    for (const Case& c : {Case{320, 200, 32, 20}, Case{200, 320, 12, 20}, Case{6000, 4000, 30, 20},
                          Case{640, 400, 32, 20}, Case{5000, 1, 32, 1}, Case{1, 5000, 1, 20}}) {
        const GSize s = TObjectManager::ThumbnailSize(c.w, c.h);
        EXPECT_EQ(s.width, c.tw) << c.w << " x " << c.h;
        EXPECT_EQ(s.height, c.th) << c.w << " x " << c.h;
    }
    // Placed centred in the 32 x 20 box, 4 and 2 pixels into the name cell.
    std::unique_ptr<PM::Picture> p(picture(200, 320, {}));
    manager.SetPicture(p.get());
    const TRect cell = manager.Grid()->CellRect(1, 0);
    const TRect t = manager.ThumbnailRect(0);
    // A 12-wide thumbnail centred in the 32-wide box is offset (32 - 12) / 2 = 10 beyond the
    // 4-pixel inset, giving 14. It fills the box's height, so only the 2-pixel inset remains at
    // the top.
    EXPECT_EQ(t.Left - cell.Left, 14);
    EXPECT_EQ(t.Top - cell.Top, 2);
    EXPECT_EQ(t.Width(), 12);
    manager.SetPicture(nullptr);
}

TEST_F(ObjectManagerTest, LongNamesEndInDotsWithAsManyLeadingCharactersAsFit)
{
    TCanvas* c = manager.Grid()->Canvas;
    // A name that fits within the width comes back unchanged, with no dots added.
    EXPECT_EQ(TObjectManager::FitName(c, "Sky", 120), "Sky");
    const std::string name = "A layer with a name far too long for the cell";
    const std::string fitted = TObjectManager::FitName(c, name, 120);
    ASSERT_GT(fitted.size(), 3u);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "...");
    const std::string kept = fitted.substr(0, fitted.size() - 3);
    EXPECT_EQ(name.rfind(kept, 0), 0u) << "the start of the name";
    // The characters' widths summed, as the cut counts them.
    auto summed = [c](const std::string& s) {
        int w = 0;
        for (char ch : s)
            w += c->TextWidth(std::string(1, ch));
        return w;
    };
    // These two checks bound the cut from both sides: the kept characters plus the dots fit in
    // 120, while one more character would not.
    EXPECT_LE(summed(kept) + c->TextWidth("..."), 120);
    EXPECT_GT(summed(name.substr(0, kept.size() + 1)) + c->TextWidth("..."), 120) << "one more would not fit";
    // Characters are kept whole.
    const std::string wide = TObjectManager::FitName(c, "Ämter über Äcker und Öfen im Überfluss", 60);
    ASSERT_GT(wide.size(), 4u);
    // In UTF-8, a byte of 0xC0 or more starts a multi-byte character. A lower byte just before the
    // dots means no lead byte was left without its following byte.
    EXPECT_LT(static_cast<unsigned char>(wide[wide.size() - 4]), 0xC0u) << "no character cut before the dots";
}

TEST_F(ObjectManagerTest, RowsListTheTopmostObjectFirstAndAClickMakesItsLayerCurrent)
{
    std::unique_ptr<PM::Picture> p(picture(200, 100, {0xFFFF0000u, 0xFF0000FFu}));
    manager.SetPicture(p.get());
    // Layer 1 is red and layer 2 is blue, and layer 2 is current. The rows show layer 2, then
    // layer 1, then the background in row 2.
    EXPECT_EQ(manager.ShownCurrentIndex(), 2);
    EXPECT_EQ(manager.Grid()->Row(), 0) << "the current, topmost object is the first row";
    EXPECT_TRUE(manager.ModeBox()->Enabled());

    clickCell(1, 2);
    EXPECT_EQ(p->currentLayerIndex(), 0);
    EXPECT_EQ(manager.ShownCurrentIndex(), 0);
    for (TWinControl* c : {static_cast<TWinControl*>(manager.ModeBox()), static_cast<TWinControl*>(manager.TransparencyEdit()),
                           static_cast<TWinControl*>(manager.ModeLabel())})
        EXPECT_FALSE(c->Enabled()) << "the background offers no blend mode or transparency";
    EXPECT_FALSE(manager.TransparencyBar()->isEnabled());

    clickCell(1, 1);
    EXPECT_EQ(p->currentLayerIndex(), 1);
    EXPECT_TRUE(manager.TransparencyEdit()->Enabled());
    // The eye column is never the chosen cell.
    clickCell(0, 0);
    // Clicking the eye column leaves the chosen row where the last name click put it.
    EXPECT_EQ(manager.Grid()->Row(), 1);
    manager.SetPicture(nullptr);
}

TEST_F(ObjectManagerTest, TheLastVisibleLayerCannotBeHidden)
{
    std::unique_ptr<PM::Picture> p(picture(200, 100, {}));
    manager.SetPicture(p.get());
    pmtest::RecordedBoxes boxes;
    clickEye(0);
    // Clicking the only layer's eye brings up exactly one message box with that resource text and
    // leaves the layer visible.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, LoadRStrG(49748).c_str());
    EXPECT_TRUE(p->layer(0)->isVisible());
    manager.SetPicture(nullptr);
}

TEST_F(ObjectManagerTest, HidingTheCurrentObjectFirstMakesTheLowestOtherVisibleLayerCurrent)
{
    std::unique_ptr<PM::Picture> p(picture(200, 100, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}));
    p->layer(0)->setVisible(0);
    manager.SetPicture(p.get());
    std::vector<std::pair<PM::Layer*, bool>> told;
    // The handler both records the call and applies it, so the test can check the request and the
    // layer's state separately.
    manager.OnSetObjectVisible = [&](PM::Layer* l, bool v) {
        told.emplace_back(l, v);
        l->setVisible(v ? 1 : 0);
    };
    clickEye(3);
    // Layers 1 to 3 are objects and layer 0 is hidden, so layer 1 is the lowest visible layer once
    // layer 3 is hidden.
    EXPECT_EQ(p->currentLayerIndex(), 1) << "the background is hidden, so object 1 is the lowest visible";
    EXPECT_FALSE(p->layer(3)->isVisible());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, p->layer(3));
    EXPECT_FALSE(told[0].second);

    // Hiding a layer that is not current changes nothing else; showing it again too.
    clickEye(2);
    // A second click on the same eye below shows the layer again, so the eye toggles.
    EXPECT_EQ(p->currentLayerIndex(), 1);
    EXPECT_FALSE(p->layer(2)->isVisible());
    clickEye(2);
    EXPECT_TRUE(p->layer(2)->isVisible());
    manager.SetPicture(nullptr);
}

TEST_F(ObjectManagerTest, ABlendModeChoiceIsOneUndoableStep)
{
    std::unique_ptr<PM::Picture> p(picture(200, 100, {0xFFFF0000u}));
    manager.SetPicture(p.get());
    int counted = 0;
    // Only events named ObjPaintModeChanged add to the count, so counted tracks mode changes
    // alone.
    manager.OnCountUsage = [&](const char* e) { counted += std::string(e) == "ObjPaintModeChanged"; };
    const int steps = p->undoSteps();
    TComboBox* box = manager.ModeBox();
    box->SetFocus();
    pmtest::keyClick(*box, Qt::Key_Down);
    pmtest::keyClick(*box, Qt::Key_Down);
    // Each key press is a separate choice: two presses file two undo steps and two usage events,
    // and undoing one leaves the first press's value, 1.
    EXPECT_EQ(p->layer(1)->mixOp(), 2);
    EXPECT_EQ(p->undoSteps(), steps + 2);
    EXPECT_EQ(counted, 2);
    ASSERT_TRUE(p->undo());
    EXPECT_EQ(p->layer(1)->mixOp(), 1);
    manager.SetPicture(nullptr);
}

TEST_F(ObjectManagerTest, ABarDragRepaintsTheLayerLiveAndFilesOneStepAtTheRelease)
{
    TPicFrame frame(nullptr, picture(200, 100, {0xFFFF0000u}), nullptr);
    showFrame(frame, 300, 200);
    // The shell answers this frame as the active window for as long as the test runs.
    shell.hooks.activeWindow = [&]() -> PictureWindow* { return &frame; };
    PM::Picture* p = frame.GetPicture();
    manager.SetPicture(p);
    pmtest::showActive(manager);
    // Picture point (20, 20) lies inside the red object at 10..30, so its window pixel is red
    // before the drag.
    const GPoint inObject = frame.PictureToView(GPoint(20, 20));
    ASSERT_EQ(shown(frame, inObject.x, inObject.y), 0xFF0000u);

    GcTrackBar* bar = manager.TransparencyBar();
    TWinControl& host = *bar->getHost();
    // Pressing 3 and 5 pixels into the thumb, then moving right by 30 and 40, drags it without
    // releasing.
    const TPoint thumb(bar->getThumbX() + 3, bar->getThumbY() + 5);
    const int steps = p->undoSteps();
    pmtest::mousePress(host, thumb);
    pmtest::mouseMove(host, TPoint(thumb.X + 30, thumb.Y));
    pmtest::mouseMove(host, TPoint(thumb.X + 40, thumb.Y));
    const int dragged = p->layer(1)->transparency();
    EXPECT_GT(dragged, 40);
    EXPECT_EQ(p->undoSteps(), steps) << "no step while dragging";
    EXPECT_NE(shown(frame, inObject.x, inObject.y), 0xFF0000u) << "the window shows the new transparency at once";
    EXPECT_EQ(manager.TransparencyEdit()->Position(), dragged);
    pmtest::mouseRelease(host, TPoint(thumb.X + 40, thumb.Y));
    EXPECT_EQ(p->undoSteps(), steps + 1);
    ASSERT_TRUE(p->undo());
    // Undoing the single step returns the transparency to its value before the press, not to an
    // intermediate drag position.
    EXPECT_EQ(p->layer(1)->transparency(), 0);
    manager.SetPicture(nullptr);
}

TEST_F(ObjectManagerTest, ATypedTransparencyFilesOneStepFromTheLayersValue)
{
    std::unique_ptr<PM::Picture> p(picture(200, 100, {0xFFFF0000u}));
    manager.SetPicture(p.get());
    // A value the layer got elsewhere (the bar's press position knows nothing of it).
    ASSERT_TRUE(p->changeLayerTransparency(1, 0, 25));
    manager.Refresh();
    const int steps = p->undoSteps();
    pmtest::typeAndLeave(*manager.TransparencyEdit(), "60");
    EXPECT_EQ(p->layer(1)->transparency(), 60);
    EXPECT_EQ(manager.TransparencyBar()->getPosition(), 60);
    EXPECT_EQ(p->undoSteps(), steps + 1) << "one step, not one from the bar and one from the edit";
    ASSERT_TRUE(p->undo());
    // The undo returns to 25, the layer's own earlier value, so the step was recorded from the
    // layer and not from the bar's position.
    EXPECT_EQ(p->layer(1)->transparency(), 25);
    manager.SetPicture(nullptr);
}

} // namespace
