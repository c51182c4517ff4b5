// The tool option bar.
#include "canvas/tools/ToolParamsTb.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/tools/ToolMode.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/SkinModel.h"
#include "model/picture/Picture.h"
#include "ui/toolparams/ToolParamsDlg.h"

#include <utility>

namespace {

// The empty vector is static, so barWidgets can return a reference on every path without it
// dangling.
const std::vector<GcComponent*>& noWidgets()
{
    static const std::vector<GcComponent*> none;
    return none;
}

const std::vector<GcComponent*>& barWidgets(ToolMode* mode)
{
    // A null mode and a mode without an option panel both give the empty list.
    ToolParamsDlg* panel = mode ? mode->optionPanel() : nullptr;
    return panel ? panel->barComponents : noWidgets();
}

GcButton* barButton(const char* phases)
{
    // The buttons start hidden; showOkCancel shows them.
    GcButton* b = makeToolParamsButton(phases);
    b->hide();
    return b;
}

// This ends the top modal session of the active window's picture with the given mode (Ok passes 1,
// Cancel 2). Without an active window or picture nothing happens.
void endTopSession(int mode)
{
    PictureWindow* window = Shell::activeWindow();
    if (PM::Picture* picture = window ? window->picture() : nullptr)
        (void)picture->endModalSession(mode);
}

} // namespace

ToolParamsTb::ToolParamsTb(GcComponent* parent) : GcContainer(parent, nullptr)
{
    okButton = barButton("Ok");
    cancelButton = barButton("Cancel");
    okButton->setParent(this);
    cancelButton->setParent(this);
    okButton->setOnClick(new GFunctor1_void<ToolParamsTb, GcButton*>(this, &ToolParamsTb::onOk));
    cancelButton->setOnClick(new GFunctor1_void<ToolParamsTb, GcButton*>(this, &ToolParamsTb::onCancel));
    // Only the height is preferred; the width comes from the parent's layout.
    setPreferredSize(GSize(0, kHeight));
    setBackgroundColor(GColor(230, 233, 240, 255));
    setParentColor(false);
}

ToolParamsTb::~ToolParamsTb()
{
    // Leaving the bar relays it out: nothing is left to place by then.
    currentToolMode = nullptr;
    // The buttons are nulled along with the mode, so the doLayout guard returns early during
    // teardown.
    delete std::exchange(okButton, nullptr);
    delete std::exchange(cancelButton, nullptr);
}

void ToolParamsTb::setToolMode(ToolMode* mode)
{
    // The widgets of the previous tool stay parented to the bar, so they must be hidden before
    // another tool's widgets are placed.
    if (currentToolMode) {
        for (GcComponent* c : barWidgets(currentToolMode))
            c->hide();
        for (GcComponent* c : placedTrailing)
            c->hide();
    }
    currentToolMode = mode;
    // Widgets are reparented on every switch because several tools' panels can share this one bar.
    for (GcComponent* c : barWidgets(mode)) {
        c->setParent(this);
        // A combo box lives on the parking window until it has a host to sit on.
        if (auto* combo = dynamic_cast<GcComboBox*>(c))
            combo->attachToHost();
    }
    doLayout();
    repaint();
}

void ToolParamsTb::doLayout()
{
    // Layout needs a tool to place and both buttons, which the destructor nulls.
    if (!currentToolMode || !okButton || !cancelButton)
        return;
    const int barHeight = getHeight();
    int x = kFirstWidgetX;
    // Each widget is centred vertically and advances x by its width plus kGap. On a 30-pixel bar a
    // 20-pixel widget sits at y 5.
    auto place = [&](GcComponent* c) {
        c->setPosition(x, (barHeight - c->getHeight()) / 2);
        c->show();
        x += c->getWidth() + kGap;
    };
    for (GcComponent* c : barWidgets(currentToolMode))
        place(c);
    // The old trailing set is hidden before the panel's current list is taken, since that list may
    // have changed since the last layout.
    for (GcComponent* c : placedTrailing)
        c->hide();
    ToolParamsDlg* panel = currentToolMode->optionPanel();
    placedTrailing = panel ? panel->trailingComponents : std::vector<GcComponent*>();
    for (GcComponent* c : placedTrailing) {
        c->setParent(this);
        place(c);
    }
    const int y = (barHeight - okButton->getHeight()) / 2;
    const int barWidth = getWidth();
    // The buttons are right-aligned with 5-pixel margins. For width 400, Ok 60 and Cancel 70,
    // Cancel sits at 325 and Ok at 260, so Ok ends at 320.
    okButton->setPosition(barWidth - okButton->getWidth() - cancelButton->getWidth() - 10, y);
    cancelButton->setPosition(barWidth - cancelButton->getWidth() - 5, y);
}

void ToolParamsTb::relayout()
{
    doLayout();
    repaint();
}

void ToolParamsTb::paint(TCanvas* canvas)
{
    GcComponent::paint(canvas);
    if (!currentToolMode)
        return;
    // A tool the button skin has no picture for shows the bare bar.
    GSkin* buttons = toolButtonsSkin();
    // The glyph is looked up by the tool's name(), the same key the tool buttons use.
    GButtonPhases* phases = buttons ? buttons->getButtonPhases(currentToolMode->name()) : nullptr;
    GBitmap* picture = phases ? phases->phase[0] : nullptr;
    if (!picture)
        return;
    // The glyph is drawn at x 1 and centred vertically, with the divider 3 pixels past its right
    // edge.
    canvas->Draw(1, (getHeight() - picture->GetHeight()) / 2, picture);
    GSkin* bar = toolParamsSkin();
    if (GBitmap* divider = bar ? bar->getSnippet("HorzDivider") : nullptr)
        canvas->Draw(picture->GetWidth() + 3, 0, divider);
}

void ToolParamsTb::showOkCancel(const GString& okHint, const GString& cancelHint)
{
    // Laying out first places the buttons at the bar's current width before they appear.
    doLayout();
    okButton->setHint(okHint);
    cancelButton->setHint(cancelHint);
    okButton->show();
    cancelButton->show();
}

void ToolParamsTb::hideOkCancel()
{
    okButton->hide();
    cancelButton->hide();
}

void ToolParamsTb::onOk(GcButton*)
{
    // This ends the active picture's top session with mode 1.
    endTopSession(1);
}

void ToolParamsTb::onCancel(GcButton*)
{
    // This ends the active picture's top session with mode 2.
    endTopSession(2);
}
