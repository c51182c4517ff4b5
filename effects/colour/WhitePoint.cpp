// The white-point pick of Level balance and Tone curve.
#include "effects/colour/WhitePoint.h"

#include "canvas/Shell.h"
#include "effects/colour/FxLevelBalance.h"
#include "effects/colour/FxToneCurve.h"
#include "effects/colour/TFxLevelBalanceDlg.h"
#include "effects/colour/TFxToneCurveDlg.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"

WhitePointButton::WhitePointButton(TWinControl* panel, int left, int top) : button_(new GcButton(nullptr))
{
    const SkinSrv* skins = guiContext().skinSrv;
    // Without a skin service or a main tool bar skin the phases stay null, setPhases gets null,
    // and the bounds below fall back to a fixed 24 by 22.
    GButtonPhases* phases = skins && skins->mainToolBarButtonsSkin
                                ? skins->mainToolBarButtonsSkin->getButtonPhases("WhiteBalance")
                                : nullptr;
    button_->setPhases(phases);
    button_->setToggle(true);
    button_->setHint(LoadRStrG(50360));
    // clicked reads isDown to choose between pushing and popping the tool mode, so a press down
    // and back up pairs one push with one pop.
    button_->setOnClick(new GFunctor1_void<WhitePointButton, GcButton*>(this, &WhitePointButton::clicked));
    button_->setParentWindow(panel);
    // Without a skin the framed look needs a size of its own.
    if (!phases)
        button_->setBounds(left, top, 24, 22);
    else
        button_->setBounds(left, top, button_->getWidth(), button_->getHeight());
}

WhitePointButton::~WhitePointButton()
{
    // button_ is owned here, and copying is deleted, so it is deleted exactly once.
    delete button_;
}

bool WhitePointButton::isDown() const
{
    return button_->isDown();
}

void WhitePointButton::release()
{
    // The panels call this when the white-point tool is left; here it only calls setDown(false).
    button_->setDown(false);
}

void WhitePointButton::clicked(GcButton*)
{
    if (button_->isDown())
        Shell::pushToolMode(kWhitePointToolMode);
    else
        Shell::popToolMode();
}

void pickEffectWhitePoint(PM::Effect* effect, const GColor* picked)
{
    // Each cast yields null for an effect of another class: the tone curve is tried first, then
    // levels, and anything else falls through. A panel of an unexpected type also casts to null,
    // so nothing is released.
    if (auto* curve = dynamic_cast<FxToneCurve*>(effect)) {
        if (picked)
            curve->setWhitePoint(*picked);
        else if (auto* panel = dynamic_cast<TFxToneCurveDlg*>(curve->panel()))
            panel->releaseWhiteBalance();
    } else if (auto* levels = dynamic_cast<FxLevelBalance*>(effect)) {
        if (picked)
            levels->setWhitePoint(*picked);
        else if (auto* panel = dynamic_cast<TFxLevelBalanceDlg*>(levels->panel()))
            panel->releaseWhiteBalance();
    }
}
