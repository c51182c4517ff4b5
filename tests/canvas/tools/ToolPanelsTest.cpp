// The option panels of the sampling and view tools, shown by their own tool modes in the tool
// option bar and driven through the window: the pipette's sample range and swatch, the zoom
// panel's view commands, the empty crop panel, the horizon tool's two boxes.
#include "canvas/brush/Brush.h"
#include "tests/support/BuildPaths.h"
#include "canvas/tools/CropToolMode.h"
#include "canvas/tools/FloodFillToolMode.h"
#include "canvas/tools/HorizonToolMode.h"
#include "canvas/tools/PaintBrushToolMode.h"
#include "canvas/tools/PaintPenToolMode.h"
#include "canvas/tools/PipetteToolMode.h"
#include "canvas/tools/SelFormToolMode.h"
#include "canvas/tools/SelLassoToolMode.h"
#include "canvas/tools/SelMagicWandToolMode.h"
#include "canvas/tools/SelPaintToolMode.h"
#include "canvas/tools/ToolParamsTb.h"
#include "canvas/tools/WhiteBalanceToolMode.h"
#include "canvas/tools/ZoomToolMode.h"
#include "libs/GCL/GColor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcCheckBox.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"
#include "toolpanels/SelToolPanels.h"
#include "toolpanels/ToolButtonLooks.h"
#include "tests/canvas/tools/ShippedBrushes.h"
#include "tests/gui/WidgetTestSupport.h"

#include <QTest>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// The fixture puts the tool option bar on a 700 by 80 form, points the shared relayout hook at
// this bar for the test's length and shows the form active so synthetic keys and clicks reach the
// widgets.
class ToolPanelsTest : public widgettest::WidgetTest {
protected:
    static void SetUpTestSuite()
    {
        WidgetTest::SetUpTestSuite();
        // The labels, hints and list items checked below come from this string table, so a failed
        // load stops the whole suite.
        ASSERT_TRUE(loadStringTable(pmtest::resourcesPath("/data/strings.txt").c_str()));
    }
    ToolPanelsTest()
    {
        form.SetBounds(0, 0, 700, 80);
        bar.setBounds(0, 0, 600, ToolParamsTb::kHeight);
        bar.setParentWindow(&form);
        // setToolParamsRelayout hands back the hook it replaces; the destructor puts it back so no
        // later test calls into this fixture's bar.
        previousRelayout = setToolParamsRelayout([this] { bar.relayout(); });
        pmtest::showActive(form);
    }
    ~ToolPanelsTest() override { (void)setToolParamsRelayout(previousRelayout); }

    void click(GcComponent* c)
    {
        // The click lands on the centre of the component, sent through its host window.
        pmtest::mouseClick(*c->getHost(), TPoint(c->getWidth() / 2, c->getHeight() / 2));
    }
    // The user moves a drop-down list with the keyboard.
    static void press(GcComboBox* combo, Qt::Key key, int times = 1)
    {
        // The box takes focus first so the key presses go to it rather than to whatever widget had
        // focus.
        TWinControl& box = *combo->getBox();
        box.SetFocus();
        for (int i = 0; i < times; ++i)
            pmtest::keyClick(box, key);
    }
    static std::vector<std::string> items(GcComboBox* combo)
    {
        std::vector<std::string> out;
        // The items text is split at newlines; a trailing newline adds no empty entry because the
        // loop stops once start reaches the end, and an empty text gives no items.
        const std::string all = combo->getItemsText().c_str();
        for (size_t start = 0; start < all.size();) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos)
                end = all.size();
            out.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }

    // Types into a number edit through the window and leaves it.
    static void type(GcNumEdit* edit, const char* text)
    {
        // End then eight backspaces clears at most eight characters, enough for the short numbers
        // typed here; each character is then sent as a key event carrying its text.
        TWinControl& field = *edit->getEdit();
        field.SetFocus();
        pmtest::keyClick(field, Qt::Key_End);
        for (int i = 0; i < 8; ++i)
            pmtest::keyClick(field, Qt::Key_Backspace);
        for (QChar c : QString(text))
            QTest::sendKeyEvent(QTest::Click, pmtest::windowOf(field), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // One expected panel state for the form tool; styles is the number of entries the style list
    // must hold for the shown shape.
    struct FormState {
        int selectionMode;
        int style;
        int width;
        int height;
        int blur;
        bool widthEnabled;
        bool heightEnabled;
        int styles;
    };
    // Each size label must be enabled together with its edit, so both are checked against the same
    // flag.
    static void expectShown(SelFormToolModeDlg& f, const FormState& s, const char* when)
    {
        EXPECT_EQ(f.selectionMode(), s.selectionMode) << when;
        EXPECT_EQ(f.style(), s.style) << when;
        EXPECT_EQ(f.fixedWidth(), s.width) << when;
        EXPECT_EQ(f.fixedHeight(), s.height) << when;
        EXPECT_EQ(f.edgeBlur(), s.blur) << when;
        EXPECT_EQ(f.widthEdit->isEnabled(), s.widthEnabled) << when;
        EXPECT_EQ(f.widthLabel->isEnabled(), s.widthEnabled) << when;
        EXPECT_EQ(f.heightEdit->isEnabled(), s.heightEnabled) << when;
        EXPECT_EQ(f.heightLabel->isEnabled(), s.heightEnabled) << when;
        EXPECT_EQ(f.styleCombo->itemCount(), s.styles) << when;
    }

    // The three tolerances as a vector, so a whole set compares in one expectation.
    static std::vector<int> tolerances(const MagicWandToolModeDlg& d)
    {
        const MagicWandParams p = d.wandParams();
        return {p.tolerance1, p.tolerance2, p.tolerance3};
    }

    // The tools outlive the bar, as the tool modes outlive the main window's bar.
    PipetteToolMode pipette;
    WhiteBalanceToolMode whiteBalance;
    ZoomToolMode zoom;
    CropToolMode crop;
    HorizonToolMode horizon;
    SelFormToolMode selForm;
    SelLassoToolMode lasso;
    SelMagicWandToolMode wand;
    FloodFillToolMode fill;
    // The bar has no owner window of its own; the constructor parents it to the form.
    ToolParamsTb bar{nullptr};
    // The relayout hook in place before this fixture, restored by the destructor.
    ToolParamsRelayout previousRelayout;
};

// The painting tools with the shipped templates, made before the tools and gone after them.
class PaintPanelsTest : public ShippedBrushes, public ToolPanelsTest {
protected:
    // The painting tools are members of this derived class and are destroyed before the base's
    // bar, so the bar is made to let go of its tool mode first.
    ~PaintPanelsTest() override { bar.setToolMode(nullptr); }
    PaintBrushToolMode paint;
    PaintPenToolMode pen;
    SelPaintToolMode selBrush;
};

} // namespace

TEST_F(PaintPanelsTest, TheBarsListTheTemplatesAndFollowTheService)
{
    // Every check below needs the shipped templates, so the test stops unless they were loaded.
    ASSERT_TRUE(loaded);
    bar.setToolMode(&selBrush);
    SelPaintToolModeDlg& s = selBrush.panel();
    // Twelve entries: the three selection buttons, a divider image, then the template list, brush
    // button, divider, style label and list, divider, blend list and transparency edit.
    ASSERT_EQ(s.barComponents.size(), 12u);
    const std::vector<GcComponent*> front{s.selNewButton, s.selAddButton, s.selSubButton};
    for (size_t i = 0; i < front.size(); ++i)
        EXPECT_EQ(s.barComponents[i], front[i]) << i;
    EXPECT_TRUE(s.selNewButton->isDown());
    EXPECT_NE(dynamic_cast<GcImage*>(s.barComponents[3]), nullptr);
    // A null in this list marks a divider slot, which must hold an image.
    const std::vector<GcComponent*> rest{s.templateCombo, s.brushDialogButton, nullptr, s.styleLabel,
                                         s.styleCombo,    nullptr,             s.mixOpCombo, s.transparencyEdit};
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i])
            EXPECT_EQ(s.barComponents[4 + i], rest[i]) << i;
        else
            EXPECT_NE(dynamic_cast<GcImage*>(s.barComponents[4 + i]), nullptr) << i;
        EXPECT_TRUE(s.barComponents[4 + i]->isVisible()) << i;
    }
    // The template list is 160 wide and the style list 89.
    EXPECT_EQ(s.templateCombo->getWidth(), 160);
    EXPECT_EQ(s.styleCombo->getWidth(), 89);
    EXPECT_EQ(s.styleLabel->getText(), GString("Drawing style:"));
    EXPECT_EQ(items(s.styleCombo), (std::vector<std::string>{"Freehand", "Lines"}));
    EXPECT_EQ(s.isLineStyle(), 0);
    // The template list holds one entry per brush in the service, and the brush tool starts on the
    // first.
    ASSERT_EQ(s.templateNames().size(), srv.brushes().size());
    EXPECT_EQ(s.templateCombo->getText(), srv.brushAt(0)->name());
    EXPECT_EQ(pen.panel().templateCombo->getText(), srv.brushAt(23)->name()) << "the pen starts with its own";

    // A panel gone before the service takes its listener off: the next change reaches only the
    // panels still there (a call into the freed one would stop the sanitised run).
    auto gone = std::make_unique<PaintBrushToolMode>();
    gone.reset();
    // A copy of template 1 renamed and added to the service must reach every live panel, the
    // selection brush's included through its base, as the last entry.
    PM::Brush* extra = srv.brushAt(1)->clone();
    extra->setName("Extra");
    srv.add(extra);
    for (PaintToolModeDlg* panel : {&paint.panel(), &pen.panel(), static_cast<PaintToolModeDlg*>(&s)}) {
        EXPECT_EQ(panel->templateNames().size(), srv.brushes().size());
        EXPECT_EQ(panel->templateNames().back(), GString("Extra"));
    }
}

TEST_F(PaintPanelsTest, APickedTemplateIsTheToolsCopyAndTheStyleAndBrushWindowFollowTheirWidgets)
{
    ASSERT_TRUE(loaded);
    bar.setToolMode(&paint);
    PaintToolModeDlg& p = paint.panel();
    // Two presses down move from the first template to the third, index 2.
    press(p.templateCombo, Qt::Key_Down, 2);
    PM::Brush* tmpl = srv.brushAt(2);
    ASSERT_NE(paint.brush(), nullptr);
    EXPECT_EQ(paint.brush()->name(), tmpl->name());
    // The tool works on its own copy of the picked template: same name, a different object.
    EXPECT_NE(paint.brush(), tmpl);
    const auto step = tmpl->step();
    paint.brush()->setStep(step + 5);
    EXPECT_EQ(tmpl->step(), step) << "the template stays as it was";
    // An edited copy shows the template's name with a star, while the list index stays on the
    // template.
    EXPECT_EQ(p.templateText(), tmpl->name() + "*");
    EXPECT_EQ(p.templateCombo->getItemIndex(), 2) << "no entry is named with the star";
    EXPECT_EQ(pen.brush()->name(), srv.brushAt(23)->name()) << "another tool keeps its brush";

    // The drawing style belongs to each tool: the brush tool switches to lines while the pen stays
    // freehand.
    press(p.styleCombo, Qt::Key_Down);
    EXPECT_EQ(p.isLineStyle(), 1);
    EXPECT_EQ(pen.panel().isLineStyle(), 0);

    int toggles = 0;
    // setBrushWindowToggle returns the call it replaces, which is restored before the second
    // click.
    const BrushWindowToggle before = setBrushWindowToggle([&] { ++toggles; });
    click(p.brushDialogButton);
    EXPECT_EQ(toggles, 1);
    (void)setBrushWindowToggle(before);
    click(p.brushDialogButton);
    EXPECT_EQ(toggles, 1) << "without the main window's call the button does nothing";
}

TEST_F(PaintPanelsTest, APanelMadeAfterTheBrushChangedShowsThatBrushsTemplate)
{
    ASSERT_TRUE(loaded);
    // A painting tool's panel is made when first asked for: what the tool did with its brush
    // before then must show in it as in a panel that was there all along.
    struct Case {
        const char* what;
        std::function<void(PaintPenToolMode&)> change;
        std::function<GString()> shown;
    } cases[] = {
        {"the start template", [](PaintPenToolMode&) {}, [&] { return srv.brushAt(23)->name(); }},
        {"another template picked", [&](PaintPenToolMode& t) { t.selectTemplate(srv.brushAt(2)->name()); },
         [&] { return srv.brushAt(2)->name(); }},
        {"the brush edited", [](PaintPenToolMode& t) { t.brush()->setStep(t.brush()->step() + 5); },
         [&] { return srv.brushAt(23)->name() + "*"; }},
        {"picked, then edited",
         [&](PaintPenToolMode& t) {
             t.selectTemplate(srv.brushAt(3)->name());
             t.brush()->setStep(t.brush()->step() + 1);
         },
         [&] { return srv.brushAt(3)->name() + "*"; }},
    };
    for (const Case& c : cases) {
        // A new tool per case, so no panel exists when the change is made.
        auto tool = std::make_unique<PaintPenToolMode>();
        ASSERT_NE(tool->brush(), nullptr) << c.what;
        c.change(*tool);
        PaintToolModeDlg& made = tool->panel();
        EXPECT_EQ(made.templateText(), c.shown()) << c.what;
        EXPECT_EQ(tool->optionPanel(), &made) << c.what << ": one panel, made once";
        // The panel made late still follows the brush from then on.
        tool->brush()->setStep(tool->brush()->step() + 2);
        EXPECT_EQ(made.templateText(), tool->brush()->name() + "*") << c.what;
    }
}

TEST_F(ToolPanelsTest, PipetteBarShowsSwatchDividerLabelAndRangeList)
{
    bar.setToolMode(&pipette);
    PipetteToolModeDlg& p = pipette.panel();
    // A null marks the divider slot, which must hold an image.
    const std::vector<GcComponent*> expected{p.colorSwatch, nullptr, p.sampleLabel, p.sampleCombo};
    ASSERT_EQ(p.barComponents.size(), expected.size());
    EXPECT_NE(dynamic_cast<GcImage*>(p.barComponents[1]), nullptr);
    // The bar lays the widgets out left to right from kFirstWidgetX, each starting kGap past the
    // right edge of the one before.
    int x = ToolParamsTb::kFirstWidgetX;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i]) {
            EXPECT_EQ(p.barComponents[i], expected[i]) << i;
        }
        EXPECT_EQ(p.barComponents[i]->getLeft(), x) << i;
        EXPECT_TRUE(p.barComponents[i]->isVisible()) << i;
        x += p.barComponents[i]->getWidth() + ToolParamsTb::kGap;
    }
    // The swatch is 30 by 21 and the range list 150 wide.
    EXPECT_EQ(p.colorSwatch->getWidth(), 30);
    EXPECT_EQ(p.colorSwatch->getHeight(), 21);
    EXPECT_EQ(p.sampleCombo->getWidth(), 150);
    EXPECT_EQ(p.sampleLabel->getText(), GString("Sample tool range:"));
    EXPECT_EQ(items(p.sampleCombo),
              (std::vector<std::string>{"Square wave Average", "1 pixel", "3x3 pixels Average", "5x5 pixels Average",
                                        "7x7 pixels Average", "9x9 pixels Average", "11x11 pixels Average"}));
}

TEST_F(ToolPanelsTest, EachRangeGivesItsSquareAndTheFirstADraggedRectangle)
{
    bar.setToolMode(&pipette);
    PipetteToolModeDlg& p = pipette.panel();
    // The pipette starts on one pixel and the white-balance tool on 3 x 3, neither on the dragged
    // rectangle.
    EXPECT_EQ(p.sampleSize(), 1);
    EXPECT_FALSE(p.isAreaSample());
    EXPECT_EQ(whiteBalance.panel().sampleSize(), 3);
    EXPECT_FALSE(whiteBalance.panel().isAreaSample());

    // Down through the list from "1 pixel", then up to the top.
    for (int size : {3, 5, 7, 9, 11}) {
        // Each press moves one entry down, giving the squares 3 to 11 in turn.
        press(p.sampleCombo, Qt::Key_Down);
        EXPECT_EQ(p.sampleSize(), size);
        EXPECT_FALSE(p.isAreaSample());
    }
    // Six presses up go from the last entry, index 6, to the first, the dragged rectangle.
    press(p.sampleCombo, Qt::Key_Up, 6);
    EXPECT_TRUE(p.isAreaSample());
    EXPECT_EQ(p.sampleCombo->getItemIndex(), 0);

    // The white-balance tool kept its own range, and its panel its own widgets.
    bar.setToolMode(&whiteBalance);
    // Switching tools hides the pipette's widgets.
    EXPECT_FALSE(p.sampleCombo->isVisible());
    EXPECT_EQ(whiteBalance.panel().sampleSize(), 3);
    press(whiteBalance.panel().sampleCombo, Qt::Key_Down);
    EXPECT_EQ(whiteBalance.panel().sampleSize(), 5);
    // The pipette's own range, the rectangle, is untouched by the white-balance change.
    EXPECT_TRUE(p.isAreaSample());

    // Indexes outside the list change nothing.
    for (int outside : {-1, 7, 100}) {
        // Indexes below 0 or past 6 are ignored, so the side stays 5.
        whiteBalance.panel().setSampleIndex(outside);
        EXPECT_EQ(whiteBalance.panel().sampleSize(), 5) << outside;
    }
}

TEST_F(ToolPanelsTest, SwatchShowsTheSampledColourOpaque)
{
    bar.setToolMode(&pipette);
    PipetteToolModeDlg& p = pipette.panel();
    struct Row {
        GColor colour;
        unsigned shown;
    };
    // A sampled colour of a transparent pixel still shows its colour.
    for (const Row& row : {Row{GColor(200, 40, 10, 255), 0xC8280Au}, Row{GColor(10, 120, 250, 0), 0x0A78FAu}}) {
        // Each colour is shown, then the bar is grabbed and one pixel read from the swatch.
        p.showColor(row.colour);
        const QImage img = grab(bar);
        // The offsets 15 and 10 put the sample point about the middle of the 30 by 21 swatch.
        const int cx = p.colorSwatch->getLeft() + 15;
        const int cy = p.colorSwatch->getTop() + 10;
        // The expected values are the red, green and blue bytes as 0xRRGGBB, so 200, 40, 10 give
        // 0xC8280A; the second colour's alpha of 0 does not show.
        EXPECT_EQ(rgb(img, cx, cy), row.shown) << std::hex << row.shown;
    }
}

TEST_F(ToolPanelsTest, CropBarHoldsNoWidgetOfItsOwn)
{
    bar.setToolMode(&pipette);
    // Moving from the pipette to the crop tool must hide every pipette widget, even though the
    // crop panel adds none.
    bar.setToolMode(&crop);
    EXPECT_TRUE(crop.panel().barComponents.empty());
    EXPECT_TRUE(crop.panel().trailingComponents.empty());
    for (GcComponent* c : pipette.panel().barComponents)
        EXPECT_FALSE(c->isVisible());
}

TEST_F(ToolPanelsTest, ZoomButtonsGiveTheInstalledViewCommands)
{
    std::vector<std::string> calls;
    bar.setToolMode(&zoom);
    ZoomToolModeDlg& z = zoom.panel();
    // The zoom panel holds exactly its two buttons, in this order.
    ASSERT_EQ(z.barComponents, (std::vector<GcComponent*>{z.zoom100Button, z.wholePictureButton}));
    EXPECT_EQ(z.zoom100Button->getHint(), GString("Actual pixels / 100% view"));
    EXPECT_EQ(z.wholePictureButton->getHint(), GString("Set max image window display"));

    // Without commands (no main window) the buttons do nothing.
    const ZoomPanelCommands before = setZoomPanelCommands({});
    click(z.zoom100Button);
    click(z.wholePictureButton);

    (void)setZoomPanelCommands({[&] { calls.push_back("100%"); }, [&] { calls.push_back("whole"); }});
    // Each click runs its own command once, in click order.
    click(z.zoom100Button);
    click(z.wholePictureButton);
    click(z.zoom100Button);
    EXPECT_EQ(calls, (std::vector<std::string>{"100%", "whole", "100%"}));
    (void)setZoomPanelCommands(before);
}

TEST_F(ToolPanelsTest, UntickingNoBordersDisablesTheAspectBoxButKeepsItTicked)
{
    bar.setToolMode(&horizon);
    HorizonToolModeDlg& h = horizon.panel();
    ASSERT_EQ(h.barComponents, (std::vector<GcComponent*>{h.noBordersBox, h.keepAspectBox}));
    EXPECT_EQ(h.noBordersBox->getWidth(), 100);
    EXPECT_EQ(h.keepAspectBox->getWidth(), 160);
    EXPECT_EQ(h.noBordersBox->getHint(), GString("Auto-cut borders"));

    struct Step {
        GcCheckBox* clicked;
        bool crop;
        bool keep;
        bool keepEnabled;
    };
    // The first row is the starting state with no click; unticking the no-borders box disables the
    // aspect box but keeps its tick, the aspect box can be unticked while enabled, and unticking
    // no-borders then leaves it unticked and disabled.
    const Step steps[] = {
        {nullptr, true, true, true},
        {h.noBordersBox, false, true, false},
        {h.noBordersBox, true, true, true},
        {h.keepAspectBox, true, false, true},
        {h.noBordersBox, false, false, false},
    };
    for (const Step& s : steps) {
        if (s.clicked)
            click(s.clicked);
        EXPECT_EQ(h.cropBorders(), s.crop);
        EXPECT_EQ(h.keepAspectRatio(), s.keep);
        EXPECT_EQ(h.keepAspectBox->isEnabled(), s.keepEnabled);
        // The aspect box stays visible in every state; only its enabled flag changes.
        EXPECT_TRUE(h.keepAspectBox->isVisible());
    }

    // The values stay with the tool across a switch.
    bar.setToolMode(&zoom);
    // Switching away and back keeps the state of the last step.
    bar.setToolMode(&horizon);
    EXPECT_FALSE(h.cropBorders());
    EXPECT_FALSE(h.keepAspectBox->isEnabled());
}

TEST_F(ToolPanelsTest, EachFormShapeKeepsItsOwnValues)
{
    std::vector<int> shownShapes;
    // The first callback receives the form shape whose button look is shown; the lasso's is left
    // empty here. The call returns the pair it replaces, restored at the end.
    const ToolButtonLooks before =
        setToolButtonLooks({[&](int shape) { shownShapes.push_back(shape); }, nullptr});
    bar.setToolMode(&selForm);
    SelFormToolModeDlg& f = selForm.panel();
    // Fifteen entries, with the rectangle button first, the subtract button sixth and the blur
    // edit last.
    ASSERT_EQ(f.barComponents.size(), 15u);
    EXPECT_EQ(f.barComponents[0], f.rectButton);
    EXPECT_EQ(f.barComponents[5], f.selSubButton);
    EXPECT_EQ(f.barComponents[14], f.blurEdit);
    EXPECT_TRUE(f.rectButton->isDown());
    EXPECT_FALSE(f.ellipseButton->isDown());
    // At start the rectangle shows selection mode 0, style 0, 80 by 80, no blur, both size edits
    // off and four styles.
    expectShown(f, {0, 0, 80, 80, 0, false, false, 4}, "start");

    // The rectangle as columns 120 wide, then the ellipse: its own defaults.
    press(f.styleCombo, Qt::Key_Down, 3);
    // Three presses down picked style 3, which enables the width only; the add button then sets
    // selection mode 1.
    type(f.widthEdit, "120");
    click(f.selAddButton);
    expectShown(f, {1, 3, 120, 80, 0, true, false, 4}, "rectangle columns");
    // The ellipse has its own set of values, starting at the defaults, with two styles.
    click(f.ellipseButton);
    EXPECT_EQ(selForm.shape(), 1);
    EXPECT_EQ(selForm.name(), GString("SelEllipse"));
    expectShown(f, {0, 0, 80, 80, 0, false, false, 2}, "ellipse");
    // The rectangle's values read through the shape while the ellipse shows.
    EXPECT_EQ(f.style(0), 3);
    EXPECT_EQ(f.fixedWidth(0), 120);

    // The ellipse removes from the selection at fixed size; the rectangle keeps adding.
    press(f.styleCombo, Qt::Key_Down);
    // One press picked style 1, which enables both sizes; subtract then sets selection mode 2.
    type(f.blurEdit, "7");
    click(f.selSubButton);
    expectShown(f, {2, 1, 80, 80, 7, true, true, 2}, "ellipse fixed");
    click(f.rectButton);
    EXPECT_EQ(selForm.shape(), 0);
    // Back on the rectangle, its values from before return unchanged.
    expectShown(f, {1, 3, 120, 80, 0, true, false, 4}, "rectangle again");
    // Clicking the latched shape keeps what it shows.
    click(f.rectButton);
    expectShown(f, {1, 3, 120, 80, 0, true, false, 4}, "rectangle clicked twice");
    click(f.ellipseButton);
    expectShown(f, {2, 1, 80, 80, 7, true, true, 2}, "ellipse again");
    // A latched button of the group gives no second click.
    EXPECT_EQ(shownShapes, (std::vector<int>{1, 0, 1}));
    (void)setToolButtonLooks(before);
}

TEST_F(ToolPanelsTest, TheToolsOwnSwitchesLatchTheirPanelsButtons)
{
    bar.setToolMode(&selForm);
    SelFormToolModeDlg& f = selForm.panel();
    // The rectangle's style is set while it shows; the tool's own shape switch must then latch the
    // ellipse button as a click would.
    f.setStyle(0, 3);
    selForm.setShape(1);
    EXPECT_TRUE(f.ellipseButton->isDown());
    EXPECT_FALSE(f.rectButton->isDown());
    EXPECT_EQ(f.style(), 0) << "the ellipse's own values show";
    EXPECT_EQ(f.style(0), 3) << "the rectangle's are kept";
    selForm.setShape(0);
    EXPECT_TRUE(f.rectButton->isDown());
    EXPECT_EQ(f.style(), 3);

    // The lasso's setMagnetic latches the matching button in the same way.
    lasso.setMagnetic(true);
    EXPECT_TRUE(lasso.panel().magneticLassoButton->isDown());
    EXPECT_FALSE(lasso.panel().freeLassoButton->isDown());
    EXPECT_TRUE(lasso.panel().isMagnetic());
    lasso.setMagnetic(false);
    EXPECT_TRUE(lasso.panel().freeLassoButton->isDown());
}

TEST_F(ToolPanelsTest, PanelsMadeAfterTheToolsSwitchedShowTheToolsVariant)
{
    // A tool's panel is made when first asked for: the variant the tool took before then must be
    // latched in it, with that variant's own values, as in a panel that was there all along.
    const struct {
        const char* what;
        std::vector<int> shapes;
    } forms[] = {{"no switch", {}}, {"the ellipse", {1}}, {"the ellipse and back", {1, 0}}};
    // Each case switches a fresh tool's shape before asking for its panel.
    for (const auto& c : forms) {
        SelFormToolMode tool;
        for (int s : c.shapes)
            tool.setShape(s);
        SelFormToolModeDlg& f = tool.panel();
        EXPECT_EQ(tool.optionPanel(), &f) << c.what << ": one panel, made once";
        const bool ellipse = tool.shape() == 1;
        EXPECT_EQ(f.ellipseButton->isDown(), ellipse) << c.what;
        EXPECT_EQ(f.rectButton->isDown(), !ellipse) << c.what;
        // The panel shows the current shape's defaults: four styles for the rectangle, two for the
        // ellipse.
        expectShown(f, {0, 0, 80, 80, 0, false, false, ellipse ? 2 : 4}, c.what);
        // The other shape's values are still its own defaults.
        tool.setShape(ellipse ? 0 : 1);
        expectShown(f, {0, 0, 80, 80, 0, false, false, ellipse ? 4 : 2}, c.what);
    }

    const struct {
        const char* what;
        std::vector<bool> magnetic;
    } lassos[] = {{"no switch", {}}, {"the magnetic lasso", {true}}, {"magnetic and back", {true, false}}};
    for (const auto& c : lassos) {
        SelLassoToolMode tool;
        for (bool m : c.magnetic)
            tool.setMagnetic(m);
        SelLassoToolModeDlg& l = tool.panel();
        EXPECT_EQ(tool.optionPanel(), &l) << c.what << ": one panel, made once";
        EXPECT_EQ(l.isMagnetic(), tool.isMagnetic()) << c.what;
        EXPECT_EQ(l.magneticLassoButton->isDown(), tool.isMagnetic()) << c.what;
        EXPECT_EQ(l.freeLassoButton->isDown(), !tool.isMagnetic()) << c.what;
    }

    // The tools without variants: each asks gives the same one panel.
    for (ToolMode* tool : std::initializer_list<ToolMode*>{&pipette, &zoom, &crop, &horizon, &wand, &fill}) {
        // Asking twice must give the same panel, so the first call makes it and later calls reuse
        // it.
        ToolParamsDlg* first = tool->optionPanel();
        ASSERT_NE(first, nullptr) << tool->name().c_str();
        EXPECT_EQ(tool->optionPanel(), first) << tool->name().c_str();
    }
}

TEST_F(ToolPanelsTest, PipetteRangesSetBeforeThePanelIsMadeAreShownByIt)
{
    // The white-balance tool is made at start with its 3 x 3 range; its panel, a bar of
    // controls, is made only when first asked for and must then show the range set before.
    WhiteBalanceToolMode fresh;
    EXPECT_FALSE(fresh.panelMade()) << "making the tool makes no panel";
    EXPECT_EQ(fresh.panel().sampleSize(), 3);
    // Index 2 is the third list entry, the 3 x 3 square.
    EXPECT_EQ(fresh.sampleIndex(), 2);

    const struct {
        const char* what;
        std::vector<int> indexes;
        int size; // the side shown once the panel is made; -1 a dragged rectangle
    } cases[] = {
        {"nothing set", {}, 1},
        {"the rectangle", {0}, -1},
        {"the largest square", {6}, 11},
        {"the last of several", {4, 2, 5}, 9},
        {"outside the list after a square", {3, -1, 7, 100}, 5},
        {"only outside the list", {7}, 1},
    };
    // The list runs 0 the rectangle, then squares 1, 3, 5, 7, 9, 11: {4, 2, 5} ends on 5, a 9 x 9
    // square; in {3, -1, 7, 100} only 3 is in range, giving 5; {7} alone is ignored and the
    // default 1 stays.
    for (const auto& c : cases) {
        PipetteToolMode tool;
        for (int index : c.indexes)
            tool.setSampleIndex(index);
        // Setting an index on the tool makes no panel; the index is kept until the panel is made.
        EXPECT_FALSE(tool.panelMade()) << c.what;
        EXPECT_EQ(tool.panel().sampleSize(), c.size) << c.what;
        EXPECT_EQ(tool.isAreaSample(), c.size == -1) << c.what;
        // Once made, the panel takes the setting itself.
        tool.setSampleIndex(2);
        EXPECT_EQ(tool.panel().sampleSize(), 3) << c.what;
    }
}

TEST_F(ToolPanelsTest, FormStylesEnableTheSizesTheyUseAndSettersHoldTheRanges)
{
    bar.setToolMode(&selForm);
    SelFormToolModeDlg& f = selForm.panel();
    struct Row {
        int style;
        bool width;
        bool height;
    };
    // Style 1 enables both sizes, 2 the height, 3 the width and 0 neither.
    for (const Row& r : {Row{1, true, true}, Row{2, false, true}, Row{3, true, false}, Row{0, false, false}}) {
        f.setStyle(0, r.style);
        EXPECT_EQ(f.style(), r.style);
        EXPECT_EQ(f.widthEdit->isEnabled(), r.width) << r.style;
        EXPECT_EQ(f.heightEdit->isEnabled(), r.height) << r.style;
    }
    // The ellipse, not shown, takes its values into its own set, held to its ranges.
    f.setStyle(1, 3);
    f.setFixedSize(1, 0, 40000);
    f.setEdgeBlur(1, 150);
    // The rectangle keeps style 0, the last one the table set.
    EXPECT_EQ(f.style(0), 0);
    click(f.ellipseButton);
    EXPECT_EQ(f.style(), 1);
    EXPECT_EQ(f.fixedWidth(), 1);
    EXPECT_EQ(f.fixedHeight(), 30000);
    EXPECT_EQ(f.edgeBlur(), 100);
    // The shown shape's setters change the widgets.
    f.setFixedSize(1, 25, 35);
    EXPECT_EQ(f.widthEdit->getIntValue(), 25);
    EXPECT_EQ(f.fixedHeight(1), 35);
}

TEST_F(ToolPanelsTest, LassoButtonsSwitchTheToolsVariantAndItsButton)
{
    std::vector<int> shownModes;
    // Only the lasso callback is set; it checks the tool is already renamed when the look is
    // shown.
    const ToolButtonLooks before = setToolButtonLooks({nullptr, [&](int mode) {
                                                           // The tool's name has changed by then.
                                                           EXPECT_EQ(lasso.name(), GString(mode ? "SelMagnLasso" : "SelLasso"));
                                                           shownModes.push_back(mode);
                                                       }});
    bar.setToolMode(&lasso);
    SelLassoToolModeDlg& l = lasso.panel();
    // Six entries: the two lasso buttons first and the new-selection button fourth.
    ASSERT_EQ(l.barComponents.size(), 6u);
    EXPECT_EQ(l.barComponents[0], l.freeLassoButton);
    EXPECT_EQ(l.barComponents[1], l.magneticLassoButton);
    EXPECT_EQ(l.barComponents[3], l.selNewButton);
    EXPECT_TRUE(l.freeLassoButton->isDown());
    EXPECT_FALSE(l.isMagnetic());
    EXPECT_EQ(l.selectionMode(), 0);
    EXPECT_EQ(lasso.name(), GString("SelLasso"));

    click(l.magneticLassoButton);
    EXPECT_TRUE(l.isMagnetic());
    EXPECT_TRUE(lasso.isMagnetic());
    EXPECT_FALSE(l.freeLassoButton->isDown());
    EXPECT_EQ(lasso.name(), GString("SelMagnLasso"));
    // The selection mode is independent of the lasso variant.
    click(l.selSubButton);
    EXPECT_EQ(l.selectionMode(), 2);
    EXPECT_TRUE(l.isMagnetic());
    click(l.freeLassoButton);
    EXPECT_FALSE(lasso.isMagnetic());
    // Two variant changes give two calls, magnetic then free.
    EXPECT_EQ(shownModes, (std::vector<int>{1, 0}));
    (void)setToolButtonLooks(before);
}

TEST_F(ToolPanelsTest, WandBarShowsTwoSelectionButtonsAndFillBarEndsWithBlendValues)
{
    bar.setToolMode(&wand);
    SelMagicWandToolModeDlg& w = wand.panel();
    int selectionButtons = 0;
    // The sum counts how many of the three selection buttons sit on the wand's bar.
    for (GcComponent* c : w.barComponents)
        selectionButtons += c == w.selNewButton || c == w.selAddButton || c == w.selSubButton;
    EXPECT_EQ(selectionButtons, 2);
    // The subtract button is the one left off the bar.
    EXPECT_NE(w.selSubButton->getParent(), &bar);
    ASSERT_EQ(w.barComponents.size(), 11u);
    EXPECT_EQ(w.barComponents[3], w.toleranceLabel);
    // Tolerances start at 33 each in HSB mode, the first labelled Color shade.
    EXPECT_EQ(tolerances(w), (std::vector<int>{33, 33, 33}));
    EXPECT_TRUE(w.wandParams().useHsb);
    EXPECT_EQ(w.valueLabel[0]->getText(), GString("Color shade"));

    bar.setToolMode(&fill);
    FloodFillToolModeDlg& f = fill.panel();
    ASSERT_EQ(f.barComponents.size(), 11u);
    // The fill panel starts with the tolerance label and ends with the blend list and transparency
    // edit.
    EXPECT_EQ(f.barComponents[0], f.toleranceLabel);
    EXPECT_EQ(f.barComponents[9], f.mixOpCombo);
    EXPECT_EQ(f.barComponents[10], f.transparencyEdit);
    EXPECT_EQ(tolerances(f), (std::vector<int>{33, 33, 33}));
    EXPECT_EQ(f.mixOp(), 0);
    EXPECT_EQ(f.mixTransparency(), 0);
    // Showing the fill panel hides each of the wand's widgets.
    for (GcComponent* c : w.barComponents)
        EXPECT_FALSE(c->isVisible());
}

TEST_F(ToolPanelsTest, WandAndFillKeepTheirOwnTolerances)
{
    bar.setToolMode(&fill);
    // Each tool keeps its own tolerances: typing 20 into the fill's first edit leaves the wand at
    // 33.
    type(fill.panel().valueEdit[0], "20");
    EXPECT_EQ(tolerances(fill.panel()), (std::vector<int>{20, 33, 33}));
    EXPECT_EQ(tolerances(wand.panel()), (std::vector<int>{33, 33, 33}));

    bar.setToolMode(&wand);
    type(wand.panel().valueEdit[2], "5");
    EXPECT_EQ(tolerances(wand.panel()), (std::vector<int>{33, 33, 5}));
    EXPECT_EQ(tolerances(fill.panel()), (std::vector<int>{20, 33, 33}));

    // The setters the tools' callers use: the mode switch keeps each mode's values, and values
    // are held to the edits' range.
    SelMagicWandToolModeDlg& w = wand.panel();
    // Turning HSB off shows the RGB set with its own default of 10 each.
    w.setHsb(false);
    EXPECT_FALSE(w.wandParams().useHsb);
    EXPECT_EQ(tolerances(w), (std::vector<int>{10, 10, 10}));
    // Values are held to 0..100: -4 becomes 0 and 300 becomes 100.
    w.setTolerances(-4, 50, 300);
    EXPECT_EQ(tolerances(w), (std::vector<int>{0, 50, 100}));
    // Back in HSB the set 33, 33, 5 returns; asking for the mode already on changes nothing, and
    // RGB then returns its clamped set.
    w.setHsb(true);
    EXPECT_EQ(tolerances(w), (std::vector<int>{33, 33, 5}));
    w.setHsb(true);
    EXPECT_EQ(tolerances(w), (std::vector<int>{33, 33, 5}));
    w.setHsb(false);
    EXPECT_EQ(tolerances(w), (std::vector<int>{0, 50, 100}));

    // Both setters clamp: 40 comes back as 18 and -3 as 0.
    fill.panel().setMixOp(40);
    fill.panel().setMixTransparency(-3);
    EXPECT_EQ(fill.panel().mixOp(), 18);
    EXPECT_EQ(fill.panel().mixTransparency(), 0);
}
