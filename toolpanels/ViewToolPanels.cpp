// The option panels of the zoom, crop and horizon tools.
#include "toolpanels/ViewToolPanels.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcCheckBox.h"
#include "toolpanels/ToolButtons.h"

#include <utility>

namespace {

// String table ids passed to LoadRStrG for the horizon panel's two captions and its one hint.
constexpr int kNoBorders = 49632;
constexpr int kNoBordersHint = 49925;
constexpr int kMaintainAspect = 50011;

// A function-local static, so the commands exist on first use and are shared by every zoom panel;
// both stay empty until setZoomPanelCommands installs them.
ZoomPanelCommands& zoomCommands()
{
    static ZoomPanelCommands commands;
    return commands;
}

} // namespace

// Swaps the new set in and hands back the previous one, so a caller can restore it later.
ZoomPanelCommands setZoomPanelCommands(ZoomPanelCommands commands)
{
    return std::exchange(zoomCommands(), std::move(commands));
}

// ---- ZoomToolModeDlg ---------------------------------------------------------------------------

ZoomToolModeDlg::ZoomToolModeDlg(GcComponent* parent) : ToolParamsDlg(parent)
{
    // setOnClick takes a functor made with new that calls the member handler on this panel.
    zoom100Button = makeToolButton("Zoom100", StrId::kZoom100Hint);
    zoom100Button->setOnClick(new GFunctor1_void<ZoomToolModeDlg, GcButton*>(this, &ZoomToolModeDlg::onZoom100Clicked));
    wholePictureButton = makeToolButton("WholePic", StrId::kWholePictureHint);
    wholePictureButton->setOnClick(
        new GFunctor1_void<ZoomToolModeDlg, GcButton*>(this, &ZoomToolModeDlg::onWholePictureClicked));
    barComponents = {zoom100Button, wholePictureButton};
}

// makeToolButton leaves ownership with the caller, so the panel deletes both buttons here.
ZoomToolModeDlg::~ZoomToolModeDlg()
{
    delete zoom100Button;
    delete wholePictureButton;
}

void ZoomToolModeDlg::onZoom100Clicked(GcButton*)
{
    // An uninstalled command is an empty std::function, and calling it would throw
    // bad_function_call, so the click is dropped instead.
    if (zoomCommands().actualPixels)
        zoomCommands().actualPixels();
}

void ZoomToolModeDlg::onWholePictureClicked(GcButton*)
{
    if (zoomCommands().wholePicture)
        zoomCommands().wholePicture();
}

// ---- HorizonToolModeDlg ------------------------------------------------------------------------

HorizonToolModeDlg::HorizonToolModeDlg(GcComponent* parent) : ToolParamsDlg(parent)
{
    // Both boxes start checked, so the tool cuts the corners and keeps the aspect ratio until the
    // user changes them.
    noBordersBox = new GcCheckBox(nullptr);
    noBordersBox->setSize(100, 20);
    noBordersBox->setCaption(LoadRStrG(kNoBorders));
    noBordersBox->setHint(LoadRStrG(kNoBordersHint));
    noBordersBox->setChecked(true);
    keepAspectBox = new GcCheckBox(nullptr);
    keepAspectBox->setSize(160, 20);
    keepAspectBox->setCaption(LoadRStrG(kMaintainAspect));
    keepAspectBox->setChecked(true);
    // Set after the start values, so building the panel asks for no relayout.
    noBordersBox->setOnClick(
        new GFunctor1_void<HorizonToolModeDlg, GcCheckBox*>(this, &HorizonToolModeDlg::onNoBordersClicked));
    barComponents = {noBordersBox, keepAspectBox};
}

// The panel created both boxes with new and deletes them here.
HorizonToolModeDlg::~HorizonToolModeDlg()
{
    delete noBordersBox;
    delete keepAspectBox;
}

bool HorizonToolModeDlg::cropBorders() const
{
    // Read from the box on each call; the panel keeps no copy of the value.
    return noBordersBox->isChecked();
}

bool HorizonToolModeDlg::keepAspectRatio() const
{
    return keepAspectBox->isChecked();
}

void HorizonToolModeDlg::onNoBordersClicked(GcCheckBox*)
{
    // Only the enabled state follows the borders box; the aspect box keeps its checked state,
    // which keepAspectRatio still reports. The relayout request lets the bar redraw the changed
    // box.
    keepAspectBox->setEnabled(noBordersBox->isChecked());
    requestRelayout();
}
