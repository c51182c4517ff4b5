// The tool option panel base and the shared control groups.
#include "ui/toolparams/ToolParamsDlg.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/StringIds.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"

#include <utility>

namespace {

// A function-local static, built on its first call, so that setToolParamsRelayout and
// requestRelayout always reach the same hook object.
ToolParamsRelayout& relayoutHook()
{
    static ToolParamsRelayout hook;
    return hook;
}

// The button comes from makeToolParamsButton, with no parent, and takes its hint text from the
// string table. The caller owns it.
GcButton* skinButton(const char* phases, int hintId)
{
    GcButton* b = makeToolParamsButton(phases);
    b->setHint(LoadRStrG(hintId));
    return b;
}

// The blend modes' names, one a line, as layers number them.
constexpr int kBlendModeItems = 49810;
constexpr int kBlendModeHint = 49719;
constexpr int kTransparencyHint = 50091;
// Red, Green, Blue; Color shade, Saturation, Brightness.
constexpr int kRgbLabels[3] = {49960, 49549, 49338};
constexpr int kHsbLabels[3] = {49481, 49973, 49556};

} // namespace

// std::exchange stores the new hook and hands back the previous one, so the caller can put it back
// later. Passing an empty function turns relayout off.
ToolParamsRelayout setToolParamsRelayout(ToolParamsRelayout relayout)
{
    return std::exchange(relayoutHook(), std::move(relayout));
}

GSkin* toolParamsSkin()
{
    // Null when the GUI context has no skin service. The skin pointer taken from the service may
    // be null as well.
    SkinSrv* skins = guiContext().skinSrv;
    return skins ? skins->toolParamsToolBarSkin : nullptr;
}

GSkin* toolButtonsSkin()
{
    SkinSrv* skins = guiContext().skinSrv;
    return skins ? skins->toolsToolBarButtonsSkin : nullptr;
}

GcButton* makeToolParamsButton(const char* phases)
{
    // The button has no parent. Its phases are set only when the skin exists; otherwise it keeps
    // GcButton's defaults.
    auto* b = new GcButton(nullptr);
    if (GSkin* skin = toolParamsSkin())
        b->setPhases(skin->getButtonPhases(phases));
    return b;
}

// ---- ToolParamsDlg -----------------------------------------------------------------------------

ToolParamsDlg::ToolParamsDlg(GcComponent* parent) : GcContainer(parent, nullptr) {}

ToolParamsDlg::~ToolParamsDlg() = default;

void ToolParamsDlg::enableButtons(bool enabled)
{
    for (GcComponent* c : barComponents)
        c->setEnabled(enabled);
}

GcImage* ToolParamsDlg::makeDivider()
{
    GSkin* skin = toolParamsSkin();
    // A missing skin gives a null snippet, and the image is made with it as is. The panel is
    // passed as the image's parent.
    return new GcImage(this, skin ? skin->getSnippet("HorzDivider") : nullptr);
}

void ToolParamsDlg::requestRelayout()
{
    // Checked first because calling an empty std::function throws std::bad_function_call.
    if (relayoutHook())
        relayoutHook()();
}

// ---- SelToolModeDlg ----------------------------------------------------------------------------

SelToolModeDlg::SelToolModeDlg()
{
    // These buttons have no parent. This class deletes them in its destructor, and deriving panels
    // place them on the bar.
    selNewButton = skinButton("SelNew", StrId::kSelNewHint);
    selAddButton = skinButton("SelAdd", StrId::kSelAddHint);
    selSubButton = skinButton("SelSub", StrId::kSelSubHint);
    // Every button joins this one group, so latching one releases the others. New is latched at
    // the start, so selectionMode starts at 0.
    group = new GcButtonGroup;
    for (GcButton* b : {selNewButton, selAddButton, selSubButton})
        b->setGroup(group);
    selNewButton->setDown(true);
}

SelToolModeDlg::~SelToolModeDlg()
{
    // The group deletes itself when its last button leaves.
    delete selNewButton;
    delete selAddButton;
    delete selSubButton;
}

int SelToolModeDlg::selectionMode() const
{
    // When neither new nor add is down, the answer is 2 (remove).
    if (selNewButton->isDown())
        return 0;
    return selAddButton->isDown() ? 1 : 2;
}

void SelToolModeDlg::setSelectionMode(int mode)
{
    // The array uses the same 0, 1, 2 order that selectionMode returns.
    GcButton* const buttons[3] = {selNewButton, selAddButton, selSubButton};
    if (mode >= 0 && mode < 3)
        buttons[mode]->setDown(true);
}

// ---- PaintFxModeDlg ----------------------------------------------------------------------------

PaintFxModeDlg::PaintFxModeDlg()
{
    // The item index is the blend mode number, so mixOp returns it unchanged. The drop-down shows
    // 19 rows, one for each mode from 0 to 18, and item 0 is selected at the start.
    mixOpCombo = new GcComboBox(nullptr);
    mixOpCombo->setSize(110, 21);
    mixOpCombo->setItemsText(LoadRStrG(kBlendModeItems));
    mixOpCombo->setHint(LoadRStrG(kBlendModeHint));
    mixOpCombo->setDropDownCount(19);
    mixOpCombo->setItemHeight(13);
    mixOpCombo->setItemIndex(0, false);

    transparencyEdit = new GcNumEdit(nullptr);
    transparencyEdit->setSize(37, 23);
    transparencyEdit->setHint(LoadRStrG(kTransparencyHint));
    // The value runs from 0 to 100 percent in steps of 1 and starts at 0.
    transparencyEdit->setRange(0, 100);
    transparencyEdit->setStep(1);
    (void)transparencyEdit->setValue(0);
}

PaintFxModeDlg::~PaintFxModeDlg()
{
    delete mixOpCombo;
    delete transparencyEdit;
}

int PaintFxModeDlg::mixOp() const
{
    return mixOpCombo->getItemIndex();
}

int PaintFxModeDlg::mixTransparency() const
{
    return transparencyEdit->getIntValue();
}

// ---- MagicWandToolModeDlg ----------------------------------------------------------------------

MagicWandToolModeDlg::MagicWandToolModeDlg()
{
    toleranceLabel = new GcLabel(nullptr);
    toleranceLabel->setCaption(LoadRStrG(StrId::kToleranceLabel));
    modeCombo = new GcComboBox(nullptr);
    // Item 0 is RGB and item 1 is HSB; showModeValues and wandParams test for index 1. HSB is
    // selected at the start.
    modeCombo->setItemsText(LoadRStrG(StrId::kColorGroupRgb) + "\n" + LoadRStrG(StrId::kColorGroupHsb));
    modeCombo->setItemIndex(1, false);
    modeCombo->setSize(59, 21);
    // The combo calls onModeChanged through this functor. The destructor clears it before anything
    // is deleted.
    modeCombo->setOnChange(new GFunctor1_void<MagicWandToolModeDlg, GcComboBox*>(this, &MagicWandToolModeDlg::onModeChanged));
    for (int i = 0; i < 3; ++i) {
        valueLabel[i] = new GcLabel(nullptr);
        valueEdit[i] = new GcNumEdit(nullptr);
        valueEdit[i]->setSize(30, 23);
    }
}

MagicWandToolModeDlg::~MagicWandToolModeDlg()
{
    // Cleared first so that no change callback reaches this object while its widgets are deleted.
    modeCombo->setOnChange(nullptr);
    delete toleranceLabel;
    delete modeCombo;
    for (int i = 0; i < 3; ++i) {
        delete valueLabel[i];
        delete valueEdit[i];
    }
}

std::vector<GcComponent*> MagicWandToolModeDlg::widgets() const
{
    // The owning panel appends the widgets in this order, so the bar shows the tolerance label,
    // the combo, then a label and edit for each component.
    std::vector<GcComponent*> w{toleranceLabel, modeCombo};
    for (int i = 0; i < 3; ++i) {
        w.push_back(valueLabel[i]);
        w.push_back(valueEdit[i]);
    }
    return w;
}

void MagicWandToolModeDlg::resetTolerances()
{
    // On the first call shownMode_ is -1, so nothing is saved. The combo starts at HSB, so the
    // edits show 33, 33, 33 while the RGB store is set to 10.
    showModeValues();
    for (int& t : rgbTolerance)
        t = 10;
}

void MagicWandToolModeDlg::showModeValues()
{
    // Any index other than 1 counts as RGB (0).
    const int mode = modeCombo->getItemIndex() == 1 ? 1 : 0;
    // The shown values belong to the mode shown so far; choosing that mode again must not hand
    // them to the other one.
    if (shownMode_ >= 0) {
        // For example, switching from RGB to HSB copies the three edit values into rgbTolerance,
        // then loads hsbTolerance (33, 33, 33 at first) into the edits.
        int* keep = shownMode_ == 1 ? hsbTolerance : rgbTolerance;
        for (int i = 0; i < 3; ++i)
            keep[i] = valueEdit[i]->getIntValue();
    }
    const int* show = mode == 1 ? hsbTolerance : rgbTolerance;
    const int* labels = mode == 1 ? kHsbLabels : kRgbLabels;
    for (int i = 0; i < 3; ++i) {
        // The captions change with the mode, which changes the label widths; onModeChanged then
        // asks for a relayout.
        valueLabel[i]->setCaption(LoadRStrG(labels[i]));
        (void)valueEdit[i]->setValue(show[i]);
    }
    shownMode_ = mode;
}

MagicWandParams MagicWandToolModeDlg::wandParams() const
{
    MagicWandParams p;
    // colour is set to 0 here. The tolerances are read from the edits as shown, in the order of
    // the current mode's labels.
    p.colour = 0;
    p.tolerance1 = valueEdit[0]->getIntValue();
    p.tolerance2 = valueEdit[1]->getIntValue();
    p.tolerance3 = valueEdit[2]->getIntValue();
    p.useHsb = modeCombo->getItemIndex() == 1;
    return p;
}

void MagicWandToolModeDlg::onModeChanged(GcComboBox*)
{
    showModeValues();
    // Runs after the captions have changed, so the bar is laid out again with the new label widths
    // through the installed hook, if there is one.
    ToolParamsDlg::requestRelayout();
}
