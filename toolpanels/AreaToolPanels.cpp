// The option panels of the lasso, the magic wand and the flood fill.
#include "toolpanels/AreaToolPanels.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/GcText.h"
#include "toolpanels/ToolButtonLooks.h"
#include "toolpanels/ToolButtons.h"

#include <utility>

namespace {

constexpr int kLassoHint = 49668;
constexpr int kMagneticLassoHint = 50298;

} // namespace

// ---- SelLassoToolModeDlg -----------------------------------------------------------------------

SelLassoToolModeDlg::SelLassoToolModeDlg(std::function<void(bool)> setMagnetic, GcComponent* parent)
    : ToolParamsDlg(parent), setMagnetic_(std::move(setMagnetic))
{
    // The hint ids are handed to makeToolButton with the skin phase names; the two variant buttons
    // come first in the bar.
    freeLassoButton = makeToolButton("SelLasso", kLassoHint);
    freeLassoButton->setOnClick(
        new GFunctor1_void<SelLassoToolModeDlg, GcButton*>(this, &SelLassoToolModeDlg::onFreeLassoClicked));
    magneticLassoButton = makeToolButton("SelMagnLasso", kMagneticLassoHint);
    magneticLassoButton->setOnClick(
        new GFunctor1_void<SelLassoToolModeDlg, GcButton*>(this, &SelLassoToolModeDlg::onMagneticLassoClicked));
    // This is the bar's order: the two lasso variants, a divider, then the new, add and subtract
    // selection buttons.
    barComponents = {freeLassoButton, magneticLassoButton, makeDivider(), selNewButton, selAddButton, selSubButton};
    // The free lasso is latched at start, so isMagnetic answers false until the magnetic button is
    // latched.
    freeLassoButton->setDown(true);
    // One group holds both variant buttons; only these two are in it, not the selection buttons.
    lassoGroup = new GcButtonGroup;
    freeLassoButton->setGroup(lassoGroup);
    magneticLassoButton->setGroup(lassoGroup);
}

// Only the two variant buttons are deleted here; the selection buttons and the divider are left
// alone.
SelLassoToolModeDlg::~SelLassoToolModeDlg()
{
    // The group deletes itself when its last button leaves.
    delete freeLassoButton;
    delete magneticLassoButton;
}

// Reads the button, not the tool, so it also reflects a latchVariant call that never reached the
// tool.
bool SelLassoToolModeDlg::isMagnetic() const
{
    return magneticLassoButton->isDown();
}

// Unlike a click, this never calls chooseVariant, so neither setMagnetic_ nor the button looks
// hear of it.
void SelLassoToolModeDlg::latchVariant(bool magnetic)
{
    // Latching one releases the other.
    (magnetic ? magneticLassoButton : freeLassoButton)->setDown(true);
}

// Tells the tool first, then the looks (1 magnetic, 0 free); either functor may be empty and is
// then skipped.
void SelLassoToolModeDlg::chooseVariant(bool magnetic)
{
    if (setMagnetic_)
        setMagnetic_(magnetic);
    if (toolButtonLooks().lassoMode)
        toolButtonLooks().lassoMode(magnetic ? 1 : 0);
}

void SelLassoToolModeDlg::onFreeLassoClicked(GcButton*)
{
    chooseVariant(false);
}

void SelLassoToolModeDlg::onMagneticLassoClicked(GcButton*)
{
    chooseVariant(true);
}

// ---- SelMagicWandToolModeDlg -------------------------------------------------------------------

SelMagicWandToolModeDlg::SelMagicWandToolModeDlg(GcComponent* parent) : ToolParamsDlg(parent)
{
    // No "SelSub": the wand only makes new selections or adds to one.
    barComponents = {selNewButton, selAddButton, makeDivider()};
    // The shared control widgets follow the divider in the order widgets() returns them.
    for (GcComponent* c : widgets())
        barComponents.push_back(c);
    resetTolerances();
}

// ---- FloodFillToolModeDlg ----------------------------------------------------------------------

FloodFillToolModeDlg::FloodFillToolModeDlg(GcComponent* parent) : ToolParamsDlg(parent)
{
    // Unlike the wand, the fill has no selection buttons; its bar starts with the shared widgets
    // and ends with the blend mode and transparency.
    barComponents = widgets();
    resetTolerances();
    barComponents.push_back(makeDivider());
    barComponents.push_back(mixOpCombo);
    barComponents.push_back(transparencyEdit);
}
