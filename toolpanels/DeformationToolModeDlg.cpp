// The mover's option panel.
#include "toolpanels/DeformationToolModeDlg.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcImage.h"
#include "libs/GUI/SkinModel.h"

#include <numbers>

namespace {

// Hints: the transform modes' undo texts, then the turns and mirrors.
constexpr int kTransformHints[5] = {49841, 49824, 50310, 50389, 50390};
constexpr int kRotate90LeftHint = 49175;
constexpr int kRotate90RightHint = 49177;
constexpr int kRotate180Hint = 49179;
constexpr int kMirrorHorzHint = 50312;
constexpr int kMirrorVertHint = 50313;
constexpr int kRotateLeftHint = 49694;
constexpr int kRotateRightHint = 49946;
constexpr int kKeepAspectHint = 50011;

// A button drawn from the tool buttons' phases of that name.
GcButton* objectButton(const char* phases, int hintId)
{
    // Made without a parent, so the panel's destructor deletes it. Without a skin the button gets
    // no phases but still gets its hint.
    auto* b = new GcButton(nullptr);
    if (GSkin* skin = toolButtonsSkin())
        b->setPhases(skin->getButtonPhases(phases));
    b->setHint(LoadRStrG(hintId));
    return b;
}

} // namespace

DeformationToolModeDlg::DeformationToolModeDlg(Actions actions) : actions_(std::move(actions))
{
    // The index of each name is the mode number sent to setTransformMode and also picks its hint
    // in kTransformHints.
    static const char* const modes[5] = {"ObjectScale", "ObjectRotate", "ObjectSkew", "ObjectDeformation",
                                         "ObjectPerspective"};
    // Only the five transform buttons share this group; the one-click turns, mirrors and order
    // buttons stay outside it.
    auto* group = new GcButtonGroup;
    for (int i = 0; i < 5; ++i) {
        transformButtons[i] = objectButton(modes[i], kTransformHints[i]);
        transformButtons[i]->setGroup(group);
    }
    rotate90LeftButton = objectButton("ObjectRotate90Left", kRotate90LeftHint);
    rotate90RightButton = objectButton("ObjectRotate90Right", kRotate90RightHint);
    rotate180Button = objectButton("ObjectRotate180", kRotate180Hint);
    mirrorHorzButton = objectButton("ObjectMirrorHorz", kMirrorHorzHint);
    mirrorVertButton = objectButton("ObjectMirrorVert", kMirrorVertHint);
    rotateLeftButton = objectButton("ObjectRotateLeft", kRotateLeftHint);
    // The edit is created with the panel as parent, unlike the buttons; it accepts 0 to 359.99
    // degrees and starts at 45.
    angleEdit = new GcNumEdit(this);
    angleEdit->setSize(40, 23);
    angleEdit->setHint(LoadRStrG(StrId::kObjectAngleHint));
    angleEdit->setRange(0, 359.99);
    (void)angleEdit->setValue(45);
    rotateRightButton = objectButton("ObjectRotateRight", kRotateRightHint);
    keepAspectButton = objectButton("KeepAspectRatio", kKeepAspectHint);
    // Keep-aspect is a toggle that is read through keepAspectRatio; it is the one button left off
    // the click handler below.
    keepAspectButton->setToggle(true);
    orderUpButton = objectButton("ObjectOrderOneUp", StrId::kObjectOrderUpHint);
    orderDownButton = objectButton("ObjectOrderOneDown", StrId::kObjectOrderDownHint);

    // This is the bar's order, with dividers between the mode buttons, fixed turns and mirrors,
    // typed turn, aspect lock and layer order.
    barComponents = {transformButtons[0], transformButtons[1], transformButtons[2], transformButtons[3],
                     transformButtons[4], makeDivider(),       rotate90LeftButton,  rotate90RightButton,
                     rotate180Button,     mirrorHorzButton,    mirrorVertButton,    makeDivider(),
                     rotateLeftButton,    angleEdit,           rotateRightButton,   makeDivider(),
                     keepAspectButton,    makeDivider(),       orderUpButton,       orderDownButton};
    // The edit and the dividers fail the cast, so only buttons are wired, and all of them go to
    // the one clicked handler.
    for (GcComponent* c : barComponents)
        if (auto* b = dynamic_cast<GcButton*>(c); b && b != keepAspectButton)
            b->setOnClick(new GFunctor1_void<DeformationToolModeDlg, GcButton*>(this, &DeformationToolModeDlg::clicked));
}

// Every button in the bar is deleted, keepAspectButton included; the cast skips the edit and the
// dividers.
DeformationToolModeDlg::~DeformationToolModeDlg()
{
    // The edit and dividers are the panel's children; the buttons are only held.
    for (GcComponent* c : barComponents)
        if (auto* b = dynamic_cast<GcButton*>(c))
            delete b;
}

void DeformationToolModeDlg::clicked(GcButton* button)
{
    auto call = [](const std::function<void()>& f) {
        if (f)
            f();
    };
    // The mode buttons are checked first and return at once, so a mode click never reads the
    // angle.
    for (int i = 0; i < 5; ++i)
        if (button == transformButtons[i]) {
            if (actions_.setTransformMode)
                actions_.setTransformMode(i);
            return;
        }
    // The edit holds degrees and the actions take radians: 45 becomes 45 × π / 180 ≈ 0.785.
    const double radians = angle() * std::numbers::pi / 180.0;
    // Each button matches at most one branch; an unset functor makes the click do nothing.
    if (button == rotate90LeftButton)
        call(actions_.rotate90Left);
    else if (button == rotate90RightButton)
        call(actions_.rotate90Right);
    else if (button == rotate180Button)
        call(actions_.rotate180);
    else if (button == mirrorHorzButton)
        call(actions_.mirrorHorizontally);
    else if (button == mirrorVertButton)
        call(actions_.mirrorVertically);
    else if (button == rotateLeftButton && actions_.rotateLeft)
        actions_.rotateLeft(radians);
    else if (button == rotateRightButton && actions_.rotateRight)
        actions_.rotateRight(radians);
    else if ((button == orderUpButton || button == orderDownButton) && actions_.changeOrder)
        actions_.changeOrder(button == orderUpButton ? 2 : 3);
}

// A mode outside 0..4 latches nothing and, being not 0, disables keep-aspect. Mode 2 latches skew
// and disables it; mode 0 enables it only if the scale button is enabled.
void DeformationToolModeDlg::showTransformMode(int mode)
{
    if (mode >= 0 && mode < 5 && !transformButtons[mode]->isDown())
        transformButtons[mode]->setDown(true);
    keepAspectButton->setEnabled(transformButtons[0]->isEnabled() && mode == 0);
}

bool DeformationToolModeDlg::keepAspectRatio() const
{
    return keepAspectButton->isDown();
}

// The edit's current value in degrees, not converted; clicked does the conversion to radians.
double DeformationToolModeDlg::angle() const
{
    return angleEdit->getValue();
}
