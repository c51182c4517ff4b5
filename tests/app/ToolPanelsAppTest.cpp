// The tool option panels in the main window: the zoom panel's buttons act on the active picture
// window, and the form-selection and lasso panels give the main tool bar's buttons their look.
#include "canvas/frame/PicFrame.h"
#include "canvas/tools/SelFormToolMode.h"
#include "canvas/tools/SelLassoToolMode.h"
#include "canvas/tools/ZoomToolMode.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "model/picture/Picture.h"
#include "tests/app/MainWindowFixture.h"
#include "toolpanels/SelToolPanels.h"

using namespace mainwintest;

namespace {

void click(GcComponent* c)
{
    pmtest::mouseClick(*c->getHost(), TPoint(c->getWidth() / 2, c->getHeight() / 2));
}

} // namespace

TEST_F(MainWindowTest, ZoomPanelButtonsSetTheActiveWindowsView)
{
    auto w = makeWindow();
    pmtest::showActive(*w);
    auto* zoom = static_cast<ZoomToolMode*>(toolModes.mode(tmZoom));
    ASSERT_NE(zoom, nullptr);
    ZoomToolModeDlg& panel = zoom->panel();

    // Without a picture window neither button has anything to act on.
    click(panel.wholePictureButton);
    click(panel.zoom100Button);
    EXPECT_EQ(w->PictureWindowCount(), 0);

    // A picture larger than the window: the whole picture needs less than 100 %.
    TPicFrame* frame = w->AddPictureWindow(new PM::Picture(GSize(4000, 3000)));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(w->ActivePictureFrame(), frame);
    click(panel.zoom100Button);
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 1.0);
    click(panel.wholePictureButton);
    EXPECT_LT(frame->GetZoom(), 1.0);
    click(panel.zoom100Button);
    EXPECT_DOUBLE_EQ(frame->GetZoom(), 1.0);
}

TEST_F(MainWindowTest, SelectionPanelsGiveTheToolButtonsTheChosenLook)
{
    auto w = makeWindow();
    pmtest::showActive(*w);
    auto* form = static_cast<SelFormToolMode*>(toolModes.mode(tmSelForm));
    auto* lasso = static_cast<SelLassoToolMode*>(toolModes.mode(tmSelLasso));
    ASSERT_NE(form, nullptr);
    ASSERT_NE(lasso, nullptr);

    struct Row {
        GcButton* panelButton;
        GcButton* toolButton;
        const char* hint;
    };
    const Row rows[] = {
        {form->panel().ellipseButton, w->button(Bt::SelRect), "Round mask"},
        {form->panel().rectButton, w->button(Bt::SelRect), "Rectangle mask"},
        {lasso->panel().magneticLassoButton, w->button(Bt::SelLasso), "Magnetic lasso"},
        {lasso->panel().freeLassoButton, w->button(Bt::SelLasso), "Lasso"},
    };
    for (const Row& r : rows) {
        click(r.toolButton);
        click(r.panelButton);
        EXPECT_EQ(r.toolButton->getHint(), GString(r.hint)) << r.hint;
    }
    EXPECT_FALSE(lasso->isMagnetic());
    EXPECT_EQ(form->shape(), 0);
}
