// The tool option bar with option panels built on the shared control groups: placement, tool
// switches, the selection buttons, the wand's two sets of tolerances, the tool picture, and the
// Ok and Cancel of a modal session, all driven through the window.
#include "canvas/tools/ToolParamsTb.h"
#include "tests/support/BuildPaths.h"

#include "canvas/tools/ToolMode.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"
#include "model/undo/ModalSession.h"
#include "tests/canvas/CanvasTestSupport.h"
#include "tests/gui/WidgetTestSupport.h"
#include "ui/toolparams/ToolParamsDlg.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {

// The magic wand's panel as the selection tools build theirs: the three selection buttons, a
// divider, the tolerance group.
class WandPanel : public ToolParamsDlg, public SelToolModeDlg, public MagicWandToolModeDlg {
public:
    // Each of the panel's own bar widgets goes into barComponents, in the order the bar lays them
    // out from left to right.
    WandPanel()
    {
        // The three selection buttons and a divider come first. The tolerance group's widgets
        // follow, so the wand's mode combo and edits sit to the right of the divider.
        barComponents = {selNewButton, selAddButton, selSubButton, makeDivider()};
        for (GcComponent* c : widgets())
            barComponents.push_back(c);
        // Sets the starting tolerances the tests expect, all 33 for HSB and all 10 for RGB, with
        // HSB shown.
        resetTolerances();
    }
};

// A painting tool's panel: blend mode and transparency.
class PaintPanel : public ToolParamsDlg, public PaintFxModeDlg {
public:
    PaintPanel() { barComponents = {mixOpCombo, makeDivider(), transparencyEdit}; }
};

// A tool with a settable name and option panel. The bar uses the name to choose the tool picture,
// so "Zoom" shows one and "NoSuchTool" shows none. The id and group are fixed.
class FakeTool : public ToolMode {
public:
    FakeTool(const char* name, ToolParamsDlg* panel) : name_(name), panel_(panel) {}
    ToolModeID id() const override { return tmMagicWand; }
    uint8_t group() const override { return 4; }
    GString name() const override { return name_; }
    // Returns the panel without handing it over; the fixture owns both panels.
    ToolParamsDlg* optionPanel() override { return panel_; }

private:
    GString name_;
    ToolParamsDlg* panel_;
};

// Remembers how the session was ended.
class RecordingSession : public PM::ModalSession {
public:
    explicit RecordingSession(int* endedWith) : endedWith_(endedWith) {}
    uint8_t kind() const override { return 8; }
    GString caption() const override { return "crop"; }
    bool start() override { return true; }
    // Writes 1 for apply and 2 for discard into the test's counter, which must outlive the
    // session. Returning nullptr leaves no picture action behind.
    PictureAction* finish(bool apply, bool) override
    {
        *endedWith_ = apply ? 1 : 2;
        return nullptr;
    }

private:
    int* endedWith_;
};

class ToolParamsTbTest : public widgettest::WidgetTest {
protected:
    static void SetUpTestSuite()
    {
        WidgetTest::SetUpTestSuite();
        ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    }
    // The form is wider than the bar, so the bar's right edge at 600 sets where Ok and Cancel go.
    ToolParamsTbTest()
    {
        form.SetBounds(0, 0, 700, 80);
        bar.setBounds(0, 0, 600, ToolParamsTb::kHeight);
        bar.setParentWindow(&form);
        // Each panel change now relays this bar at once. The hook it replaces is kept so the
        // destructor can put it back, and later tests never call into a destroyed bar.
        previousRelayout = setToolParamsRelayout([this] { bar.relayout(); });
        pmtest::showActive(form);
    }
    ~ToolParamsTbTest() override { (void)setToolParamsRelayout(previousRelayout); }
    void click(GcComponent* c)
    {
        // Clicks the middle of the widget through its host window, so the press goes through the
        // real event path.
        pmtest::mouseClick(*c->getHost(), TPoint(c->getWidth() / 2, c->getHeight() / 2));
    }
    static std::vector<int> lefts(const std::vector<GcComponent*>& widgets)
    {
        std::vector<int> x;
        for (GcComponent* c : widgets)
            x.push_back(c->getLeft());
        return x;
    }
    // The user moves the wand's mode combo with the keyboard: up to "RGB", down to "HSB".
    void chooseMode(MagicWandToolModeDlg& wand, bool hsb)
    {
        TWinControl& box = *wand.modeCombo->getBox();
        box.SetFocus();
        // Up reaches the first item and down the second; one key is enough because the combo holds
        // two modes.
        pmtest::keyClick(box, hsb ? Qt::Key_Down : Qt::Key_Up);
    }
    static std::vector<int> values(const MagicWandToolModeDlg& wand)
    {
        return {wand.valueEdit[0]->getIntValue(), wand.valueEdit[1]->getIntValue(), wand.valueEdit[2]->getIntValue()};
    }

    // The tools outlive the bar, as the tool modes outlive the main window's bar.
    WandPanel panel;
    PaintPanel paintPanel;
    FakeTool wand{"SelMagicWand", &panel};
    FakeTool paint{"Paint", &paintPanel};
    // Declared after the panels and tools, so it is destroyed before the widgets it parents and
    // the tools it points to.
    ToolParamsTb bar{nullptr};
    ToolParamsRelayout previousRelayout;
};

} // namespace

TEST_F(ToolParamsTbTest, WidgetsRunFromX52WithGapsOf4AndAreCentredInTheBar)
{
    EXPECT_EQ(bar.getPreferredSize(), GSize(0, 33));
    bar.setToolMode(&wand);
    // Widgets start at x 52 and each one follows the last after a 4-pixel gap. For example, a
    // 25-pixel first button puts the second at 81.
    int x = 52;
    for (GcComponent* c : panel.barComponents) {
        EXPECT_EQ(c->getLeft(), x);
        // Each widget is centred vertically in the 33-pixel bar.
        EXPECT_EQ(c->getTop(), (33 - c->getHeight()) / 2);
        EXPECT_TRUE(c->isVisible());
        EXPECT_EQ(c->getParent(), &bar);
        x += c->getWidth() + 4;
    }
}

TEST_F(ToolParamsTbTest, OkAndCancelSitAtTheRightEndAndShowOnlyForASession)
{
    bar.setToolMode(&wand);
    GcButton* ok = bar.getOkButton();
    GcButton* cancel = bar.getCancelButton();
    EXPECT_FALSE(ok->isVisible());
    EXPECT_FALSE(cancel->isVisible());
    ok->setFixedSize(GSize(60, 25));
    ok->setSize(60, 25);
    cancel->setFixedSize(GSize(70, 25));
    cancel->setSize(70, 25);
    bar.showOkCancel("Confirm cropping", "Cancel cropping");
    // Cancel ends 5 pixels short of the bar's right edge, and Ok sits 5 pixels before Cancel. With
    // widths of 60 and 70, Cancel runs 525 to 595 and Ok 460 to 520. Their top is (33 - 25) / 2 =
    // 4.
    EXPECT_EQ(ok->getLeft(), 460);
    EXPECT_EQ(cancel->getLeft(), 525);
    EXPECT_EQ(ok->getTop(), 4);
    EXPECT_TRUE(ok->isVisible());
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(ok->getHint(), GString("Confirm cropping"));
    // A tool change leaves them to the session.
    bar.setToolMode(&wand);
    EXPECT_TRUE(ok->isVisible());
    bar.hideOkCancel();
    EXPECT_FALSE(ok->isVisible());
    EXPECT_FALSE(cancel->isVisible());
}

TEST_F(ToolParamsTbTest, OkAndCancelEndTheActivePicturesTopSessionApplyingOrDiscarding)
{
    canvastest::ShellHooksGuard shell;
    PM::Picture picture(GSize(4, 3));
    canvastest::FakeWindow window(&picture);
    // The default session lies beneath the recording ones, so the buttons only ever end the
    // session on top.
    ASSERT_TRUE(picture.startDefaultSession());
    bar.setToolMode(&paint);
    bar.showOkCancel("", "");

    // Without an active picture window the buttons do nothing.
    int endedWith = 0;
    // This session survives the click without a window. The first pass of the loop below then ends
    // it with Ok.
    ASSERT_TRUE(picture.startModalSession(new RecordingSession(&endedWith)));
    click(bar.getOkButton());
    EXPECT_EQ(endedWith, 0);

    shell.hooks.activeWindow = [&]() -> PictureWindow* { return &window; };
    struct Row {
        GcButton* button;
        int mode;
    };
    for (const Row& row : {Row{bar.getOkButton(), 1}, Row{bar.getCancelButton(), 2}}) {
        // Cancel needs a new session on top, because Ok has already ended the previous one.
        if (endedWith != 0) {
            endedWith = 0;
            ASSERT_TRUE(picture.startModalSession(new RecordingSession(&endedWith)));
        }
        click(row.button);
        EXPECT_EQ(endedWith, row.mode);
    }
    // Ends every session still open, the default one included, before the picture is destroyed.
    while (picture.modalSessionCount() > 0)
        (void)picture.endModalSession(2);
}

TEST_F(ToolParamsTbTest, SwitchingToolsHidesThePanelAndBringsItBackUnchanged)
{
    bar.setToolMode(&wand);
    // Remembers where the wand's widgets sit, so the return can be compared against it. Hiding
    // must not move them.
    const std::vector<int> placed = lefts(panel.barComponents);
    click(panel.selAddButton);
    ASSERT_EQ(panel.selectionMode(), 1);

    bar.setToolMode(&paint);
    for (GcComponent* c : panel.barComponents)
        EXPECT_FALSE(c->isVisible());
    for (GcComponent* c : paintPanel.barComponents)
        EXPECT_TRUE(c->isVisible());
    // The painting panel starts at the same x, 52, as any other panel.
    EXPECT_EQ(paintPanel.mixOpCombo->getLeft(), 52);

    bar.setToolMode(&wand);
    for (GcComponent* c : paintPanel.barComponents)
        EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(lefts(panel.barComponents), placed);
    EXPECT_EQ(panel.selectionMode(), 1);
}

TEST_F(ToolParamsTbTest, OneSelectionButtonIsLatchedAndOutsideModesChangeNothing)
{
    bar.setToolMode(&wand);
    EXPECT_EQ(panel.selectionMode(), 0);
    click(panel.selSubButton);
    EXPECT_EQ(panel.selectionMode(), 2);
    EXPECT_FALSE(panel.selNewButton->isDown());
    EXPECT_FALSE(panel.selAddButton->isDown());
    // Only 0 to 2 are accepted. Any other value leaves the latched button where it was.
    for (int outside : {5, -1, 3}) {
        panel.setSelectionMode(outside);
        EXPECT_EQ(panel.selectionMode(), 2) << outside;
    }
    panel.setSelectionMode(1);
    EXPECT_EQ(panel.selectionMode(), 1);
    EXPECT_FALSE(panel.selSubButton->isDown());
}

TEST_F(ToolParamsTbTest, EachWandModeKeepsItsOwnTolerances)
{
    bar.setToolMode(&wand);
    using V = std::vector<int>;
    EXPECT_EQ(values(panel), V({33, 33, 33}));
    EXPECT_TRUE(panel.wandParams().useHsb);

    chooseMode(panel, false);
    EXPECT_EQ(values(panel), V({10, 10, 10}));
    EXPECT_EQ(panel.valueLabel[0]->getText(), LoadRStrG(49960));

    // Typed into the first edit through the window.
    TWinControl& edit = *panel.valueEdit[0]->getEdit();
    edit.SetFocus();
    // Three backspaces from the end clear the two-digit "10"; the extra one is harmless.
    pmtest::keyClick(edit, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        pmtest::keyClick(edit, Qt::Key_Backspace);
    for (QChar c : QString("20"))
        QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(edit), Qt::Key_unknown, QString(c), Qt::NoModifier);
    EXPECT_EQ(panel.wandParams().tolerance1, 20);
    EXPECT_FALSE(panel.wandParams().useHsb);

    chooseMode(panel, true);
    EXPECT_EQ(values(panel), V({33, 33, 33}));
    chooseMode(panel, false);
    // Only the RGB set took the typed 20. Going through HSB and back leaves each set as it was.
    EXPECT_EQ(values(panel), V({20, 10, 10}));
    // Choosing the shown mode again keeps both sets where they are.
    panel.modeCombo->setItemIndex(0, false);
    panel.showModeValues();
    chooseMode(panel, true);
    EXPECT_EQ(values(panel), V({33, 33, 33}));
}

TEST_F(ToolParamsTbTest, RelabellingTheWandMovesTheWidgetsAfterEachLabel)
{
    bar.setToolMode(&wand);
    chooseMode(panel, false);
    ASSERT_EQ(panel.valueLabel[0]->getText(), LoadRStrG(49960));   // "Red"
    auto widths = [&] {
        std::vector<int> w;
        for (GcComponent* c : panel.barComponents)
            w.push_back(c->getWidth());
        return w;
    };
    const std::vector<int> before = lefts(panel.barComponents);
    const std::vector<int> widthsBefore = widths();
    chooseMode(panel, true);   // "Color shade", "Saturation", "Brightness", and the bar relaid
    ASSERT_EQ(panel.valueLabel[0]->getText(), LoadRStrG(49481));
    const std::vector<int> after = lefts(panel.barComponents);
    const std::vector<int> widthsAfter = widths();
    // Each widget moves by the sum of the width changes of the widgets before it. If the first
    // label grows by 30 and nothing else changes, every later widget moves 30.
    int shift = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i] - before[i], shift) << i;
        shift += widthsAfter[i] - widthsBefore[i];
    }
    // The three HSB labels are wider in total than the RGB ones.
    EXPECT_GT(shift, 0);
}

TEST_F(ToolParamsTbTest, DisablingAPanelDisablesEveryListedWidget)
{
    // Works without setToolMode, since the panel reaches its own listed widgets.
    panel.enableButtons(false);
    for (GcComponent* c : panel.barComponents)
        EXPECT_FALSE(c->isEnabled());
    panel.enableButtons(true);
    for (GcComponent* c : panel.barComponents)
        EXPECT_TRUE(c->isEnabled());
}

TEST_F(ToolParamsTbTest, PaintingBlendModeAndTransparencyAreWhatThePanelShows)
{
    bar.setToolMode(&paint);
    EXPECT_EQ(paintPanel.mixOpCombo->itemCount(), 19);
    EXPECT_EQ(paintPanel.mixOp(), 0);
    EXPECT_EQ(paintPanel.mixTransparency(), 0);
    paintPanel.mixOpCombo->setItemIndex(5, false);
    (void)paintPanel.transparencyEdit->setValue(37.9);
    EXPECT_EQ(paintPanel.mixOp(), 5);
    // The fraction of 37.9 is dropped rather than rounded.
    EXPECT_EQ(paintPanel.mixTransparency(), 37);
}

TEST_F(ToolParamsTbTest, TheBarShowsTheToolsPictureAndNothingForAToolWithoutOne)
{
    const unsigned background = 0xE6E9F0;
    // Looks at the 50 pixels left of where the panel widgets begin, across the whole bar height.
    auto leftStripIsBare = [&](GcComponent& c) {
        const QImage img = grab(c);
        for (int y = 0; y < ToolParamsTb::kHeight; ++y)
            for (int x = 0; x < 50; ++x)
                if (rgb(img, x, y) != background)
                    return false;
        return true;
    };
    FakeTool zoom("Zoom", &paintPanel);
    FakeTool unknown("NoSuchTool", &paintPanel);
    bar.setToolMode(&zoom);
    EXPECT_FALSE(leftStripIsBare(bar));
    bar.setToolMode(&unknown);
    EXPECT_TRUE(leftStripIsBare(bar));
    // The two local tools are destroyed when the test body ends, before the bar, so the bar must
    // first be pointed at a tool that lives on.
    bar.setToolMode(&paint);
}
