// The mover's option panel in the tool option bar, used through its window: a typed angle and
// the rotation buttons turn the current object as one undo step.
#include "canvas/tools/DeformationToolMode.h"
#include "tests/support/BuildPaths.h"
#include "canvas/tools/ToolParamsTb.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/undo/ModalSession.h"
#include "tests/canvas/CanvasTestSupport.h"
#include "tests/gui/WidgetTestSupport.h"
#include "toolpanels/DeformationToolModeDlg.h"

#include <QTest>

#include <cmath>
#include <numbers>

namespace {

// Builds a 200 x 150 picture with one 40 x 20 object at (60, 50), made current, and a tool option
// bar showing the mover's panel inside an 800 x 80 form.
class MoverPanel : public widgettest::WidgetTest {
protected:
    static void SetUpTestSuite()
    {
        WidgetTest::SetUpTestSuite();
        // The strings are loaded once for the whole suite, because step names are compared with
        // entries read by LoadRStrG.
        ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    }
    MoverPanel() : picture(GSize(200, 150)), window(&picture)
    {
        // The shell reports the fake window as the active one, so the mover and its panel act on
        // this picture.
        shell.hooks.activeWindow = [this]() -> PictureWindow* { return &window; };
        form.SetBounds(0, 0, 800, 80);
        bar.setBounds(0, 0, 760, ToolParamsTb::kHeight);
        bar.setParentWindow(&form);
        pmtest::showActive(form);
        // The session must exist before the object is added and before steps() reads its undo
        // list.
        EXPECT_TRUE(picture.startDefaultSession());
        // The object becomes layer 1 with its top-left corner at (60, 50), so its centre is (80,
        // 60), which the rotation check depends on.
        EXPECT_TRUE(picture.addLayer(new PM::Object(GPoint(0, 0), GSize(40, 20), &picture), false, 60, 50, -1));
        EXPECT_TRUE(picture.setCurrentLayer(1));
        mover.activate(&window);
        bar.setToolMode(&mover);
    }
    // Clicks the middle of the component through its host window, so the press goes through the
    // same mouse path a user's click would.
    void click(GcComponent* c) { pmtest::mouseClick(*c->getHost(), TPoint(c->getWidth() / 2, c->getHeight() / 2)); }
    // Clears the field with End and eight Backspaces, then sends each character as its own key
    // event to the edit's window. A text already in the field that is longer than eight characters
    // would not be fully cleared.
    void typeAngle(const char* text)
    {
        TWinControl& edit = *mover.panel()->angleEdit->getEdit();
        edit.SetFocus();
        pmtest::keyClick(edit, Qt::Key_End);
        for (int i = 0; i < 8; ++i)
            pmtest::keyClick(edit, Qt::Key_Backspace);
        for (QChar c : QString(text))
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(edit), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // Counts the entries in the current session's undo list; each test compares counts taken
    // before and after an action.
    size_t steps() { return picture.currentModalSession()->undoList().size(); }

    canvastest::ShellHooksGuard shell;
    PM::Picture picture;
    canvastest::FakeWindow window;
    DeformationToolMode mover;
    ToolParamsTb bar{nullptr};
};

} // namespace

TEST_F(MoverPanel, TypedAngleTurnsTheObjectAsOneStep)
{
    DeformationToolModeDlg* panel = mover.panel();
    EXPECT_DOUBLE_EQ(panel->angle(), 45) << "the angle a new panel shows";
    typeAngle("360");
    // Typing 360 leaves 359.99, so a full turn is never accepted as an angle.
    EXPECT_DOUBLE_EQ(panel->angle(), 359.99);

    typeAngle("90");
    ASSERT_DOUBLE_EQ(panel->angle(), 90);
    const size_t before = steps();
    click(panel->rotateRightButton);
    // The turn must be filed as exactly one new undo entry.
    ASSERT_EQ(steps(), before + 1);
    EXPECT_EQ(picture.currentModalSession()->undoList().back()->name(), LoadRStrG(50392));
    // Turned a quarter clockwise about its centre (80, 60): corner 0 at (90, 40).
    const LayerDeformation& d = picture.layer(1)->deformation();
    // Corner 0 starts at (60, 50), which is (-20, -10) from the centre. A quarter turn clockwise
    // on a y-down screen maps (dx, dy) to (-dy, dx), giving (10, -20), that is (90, 40).
    EXPECT_NEAR(d.corner(0).x, 90, 1e-6);
    EXPECT_NEAR(d.corner(0).y, 40, 1e-6);
    EXPECT_NEAR(directionAngle(d.corner(0), d.corner(1)), std::numbers::pi, 1e-9);

    // The order buttons move the object one layer; at the top nothing more happens.
    ASSERT_TRUE(picture.addLayer(new PM::Object(GPoint(0, 0), GSize(5, 5), &picture), false, 0, 0, -1));
    // Makes the turned object current again, since the order buttons act on the current object.
    ASSERT_TRUE(picture.setCurrentLayer(1));
    // The pointer is kept so that its position can be checked after the move. The 5 x 5 object is
    // layer 2; moving up swaps the turned one into 2, and moving down brings it back to 1.
    const PM::Layer* turned = picture.layer(1);
    click(panel->orderUpButton);
    EXPECT_EQ(picture.layer(2), turned);
    click(panel->orderDownButton);
    EXPECT_EQ(picture.layer(1), turned);
}
