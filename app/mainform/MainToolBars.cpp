// The main window's five tool bars: which buttons each holds, their skins, hints and commands,
// the tool buttons' group and the zoom controls.
#include "app/mainform/MainForm.h"

#include "app/mainform/ZoomMath.h"
#include "libs/GCL/GFunctor.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GcEdit.h"
#include "libs/GUI/GcToolBar.h"
#include "libs/GUI/GcTrackBar.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"
#include "ui/Config.h"
#include "ui/controls/CtColorChooser.h"

#include <algorithm>

namespace {

enum Bar : std::uint8_t { Standard, OneClick, Effects, Tools, Zoom };

struct ButtonRow {
    Bt::Id id;
    Bar bar;
    const char* element;   // the button's phases in the bar's button skin
    int hintId;            // 0: no hint
    ToolModeID tool;       // tool buttons: the mode they select
    int controlId;         // the session control that enables it; -1 none
};

// In the order in which the buttons are made and placed.
constexpr ButtonRow kButtons[Bt::Count] = {
    {Bt::New, Standard, "New", 49794, ToolModeID(0), 0},
    {Bt::Open, Standard, "Open", 49859, ToolModeID(0), 1},
    {Bt::FileBrowser, Standard, "FileBrowser", 49360, ToolModeID(0), 2},
    {Bt::Save, Standard, "Save", 50035, ToolModeID(0), 3},
    {Bt::Print, Standard, "Print", 49404, ToolModeID(0), 4},
    {Bt::Undo, Standard, "Undo", 0, ToolModeID(0), -1},
    {Bt::Redo, Standard, "Redo", 0, ToolModeID(0), -1},
    {Bt::PicBrowser, Standard, "PicBrowser", 50293, ToolModeID(0), 7},
    {Bt::LayerWin, Standard, "LayerWin", 49855, ToolModeID(0), 8},
    {Bt::OneClick, OneClick, "OneClick", 49241, ToolModeID(0), -1},
    {Bt::FxBrCtr, Effects, "FxBrCtr", 49558, ToolModeID(0), -1},
    {Bt::FxGamma, Effects, "FxGamma", 49526, ToolModeID(0), -1},
    {Bt::FxRGB, Effects, "FxRGB", 49965, ToolModeID(0), -1},
    {Bt::AutoContrast, Effects, "AutoContrast", 50294, ToolModeID(0), -1},
    {Bt::AutoColor, Effects, "AutoColor", 50295, ToolModeID(0), -1},
    {Bt::WhiteBalance, Effects, "WhiteBalance", 50361, ToolModeID(0), -1},
    {Bt::Warp, Effects, "Warp", 49508, ToolModeID(0), 28},
    {Bt::Penvara, Effects, "Penvara", 49606, ToolModeID(0), -1},
    {Bt::FxBrowser, Effects, "FxBrowser", 49424, ToolModeID(0), -1},
    {Bt::Mover, Tools, "Mover", 49852, tmMover, 9},
    {Bt::Zoom, Tools, "Zoom", 49702, tmZoom, 10},
    {Bt::SelRect, Tools, "SelRect", 49940, tmSelForm, 11},
    {Bt::SelLasso, Tools, "SelLasso", 49669, tmSelLasso, 12},
    {Bt::SelPaint, Tools, "SelPaint", 49733, tmSelPaint, 13},
    {Bt::MagicWand, Tools, "MagicWand", 50201, tmMagicWand, 14},
    {Bt::Crop, Tools, "Crop", 49300, tmCrop, 15},
    {Bt::Horizon, Tools, "Horizon", 50362, tmHorizon, 16},
    {Bt::Text, Tools, "Text", 50072, tmText, 17},
    {Bt::RedEyes, Tools, "RedEyes", 49968, tmRedEyes, 18},
    {Bt::Smooth, Tools, "Smooth", 50176, tmSmooth, 19},
    {Bt::Sharpen, Tools, "Sharpen", 49976, tmSharpen, 20},
    {Bt::Clone, Tools, "Clone", 49639, tmClone, 21},
    {Bt::FloodFill, Tools, "FloodFill", 50353, tmFloodFill, 22},
    {Bt::Gradient, Tools, "Gradient", 49756, tmGradient, 23},
    {Bt::Paint, Tools, "Paint", 49753, tmPaint, 24},
    {Bt::Pen, Tools, "Pen", 49349, tmPen, 25},
    {Bt::Pipette, Tools, "Pipette", 49901, tmPipette, 26},
    {Bt::Zoom100, Zoom, "Zoom100", 50277, ToolModeID(0), -1},
    {Bt::ZoomFit, Zoom, "ZoomFit", 49529, ToolModeID(0), -1},
};

static_assert(sizeof kButtons / sizeof kButtons[0] == Bt::Count);

} // namespace

TMainForm::Command TMainForm::buttonCommand(Bt::Id id)
{
    switch (id) {
    case Bt::New:
        return &TMainForm::FileNew1Execute;
    case Bt::Open:
        return &TMainForm::FileOpen1Execute;
    case Bt::FileBrowser:
        return &TMainForm::BrowserItemClick;
    case Bt::Save:
        return &TMainForm::FileSaveItemClick;
    case Bt::Print:
        return &TMainForm::PrintItemClick;
    case Bt::LayerWin:
        return &TMainForm::ObjectManagerTwMIClick;
    case Bt::Zoom100:
        return &TMainForm::Zoom100ButtonClick;
    case Bt::ZoomFit:
        return &TMainForm::ViewAllItemClick;
    default:
        return nullptr;
    }
}

int TMainForm::buttonControl(Bt::Id id)
{
    return kButtons[id].controlId;
}

void TMainForm::BuildToolBars()
{
    SkinSrv* skins = guiContext().skinSrv;
    standardBar = new GcToolBar(nullptr, skins->mainToolBarSkin);
    standardBar->setCaption(LoadRStrG(50041));
    oneClickBar = new GcToolBar(nullptr, skins->mainToolBarSkin);
    effectsBar = new GcToolBar(nullptr, skins->mainToolBarSkin);
    effectsBar->setCaption(LoadRStrG(49426));
    zoomBar = new GcToolBar(nullptr, skins->mainToolBarSkin);
    zoomBar->setCaption(LoadRStrG(50219));
    toolsBar = new GcToolBar(nullptr, skins->toolsToolBarSkin);
    toolsBar->setCaption(LoadRStrG(50297));
}

void TMainForm::BuildToolButtons()
{
    SkinSrv* skins = guiContext().skinSrv;
    GcToolBar* bars[] = {standardBar, oneClickBar, effectsBar, toolsBar, zoomBar};
    toolButtonGroup = new GcButtonGroup;
    for (const ButtonRow& row : kButtons) {
        if (row.bar == Zoom && row.id == Bt::Zoom100)
            BuildZoomControls();
        auto* b = new GcButton(nullptr);
        GSkin* skin = row.bar == Tools ? skins->toolsToolBarButtonsSkin : skins->mainToolBarButtonsSkin;
        b->setPhases(skin->getButtonPhases(row.element));
        if (row.hintId)
            b->setHint(LoadRStrG(row.hintId));
        if (row.bar == Tools) {
            b->setClickOnPress(true);
            b->setGroup(toolButtonGroup);
            b->setOnClick(new GFunctor1_void<TMainForm, GcButton*>(this, &TMainForm::OnToolButton));
        } else {
            b->setOnClick(new GFunctor1_void<TMainForm, GcButton*>(this, &TMainForm::OnCommandButton));
        }
        // A button whose command is not there stays disabled whatever the session says.
        if (!buttonCommand(row.id) && row.bar != Tools)
            b->setEnabled(false);
        bars[row.bar]->add(b);
        buttons[std::size_t(row.id)] = b;
    }
    colorChooser = new CtColorChooser(nullptr, skins->toolsToolBarButtonsSkin);
    colorChooser->setHint(LoadRStrG(49716));
    colorChooser->setListener(new GFunctor1_void<TMainForm, CtColorChooser*>(this, &TMainForm::OnColorChooserChanged));
    toolsBar->add(colorChooser);
    UpdateColorButton();

    mainToolBarPanel->add(standardBar);
    mainToolBarPanel->add(oneClickBar);
    mainToolBarPanel->add(effectsBar);
    mainToolBarPanel->add(zoomBar);
    toolBarPanel->add(toolsBar);
}

void TMainForm::BuildZoomControls()
{
    zoomTrackBar = new GcTrackBar(nullptr);
    zoomTrackBar->setSize(81, 20);
    zoomTrackBar->setGradientThumb(true);
    zoomTrackBar->setMin(0);
    zoomTrackBar->setMax(100);
    zoomTrackBar->setPosition(50, false);
    zoomTrackBar->setHint(LoadRStrG(50219));
    zoomTrackBar->tag |= GcToolBar::NoDividerTag;
    zoomTrackBar->setOnChange(new GFunctor2_void<TMainForm, GcTrackBar*, bool>(this, &TMainForm::OnZoomTrackBar));
    zoomBar->add(zoomTrackBar);

    zoomComboBox = new GcComboBox(nullptr);
    zoomComboBox->setSize(60, 21);
    zoomComboBox->setItemHeight(13);
    zoomComboBox->setDropDownCount(20);
    for (int percent : zoombar::kPercentages)
        zoomComboBox->addItem(GString(percent) + "%");
    // As wide as the longest percentage needs at the font the box has, "%" included; a window's
    // zoom between the listed ones shows with up to four digits and a decimal point.
    zoomComboBox->setSize(std::max(60, zoomComboBox->getBox()->FittingWidth({"888.8%", "88.88%"})), 21);
    zoomComboBox->setHint(LoadRStrG(50132));
    zoomComboBox->tag |= GcToolBar::NoDividerTag;
    zoomComboBox->setOnChange(new GFunctor1_void<TMainForm, GcComboBox*>(this, &TMainForm::OnZoomComboBox));
    zoomBar->add(zoomComboBox);
    // The list itself moves from the parking window into the bar.
    zoomComboBox->attachToHost();
}

void TMainForm::OnToolButton(GcButton* b)
{
    for (const ButtonRow& row : kButtons)
        if (buttons[std::size_t(row.id)] == b && row.bar == Tools) {
            SetToolMode(row.tool, false);
            return;
        }
}

void TMainForm::OnCommandButton(GcButton* b)
{
    for (const ButtonRow& row : kButtons)
        if (buttons[std::size_t(row.id)] == b) {
            if (const Command command = buttonCommand(row.id))
                (this->*command)();
            return;
        }
}

void TMainForm::PressToolButton(ToolModeID id)
{
    for (const ButtonRow& row : kButtons)
        if (row.bar == Tools && row.tool == id) {
            buttons[std::size_t(row.id)]->setDown(true);
            return;
        }
}

void TMainForm::OnZoomTrackBar(GcTrackBar* bar, bool)
{
    RequestZoom(zoombar::zoomAtPosition(bar->getPosition(), bar->getMin(), bar->getMax()));
}

void TMainForm::OnZoomComboBox(GcComboBox* box)
{
    if (const auto zoom = zoombar::zoomOfText(box->getText().c_str()))
        RequestZoom(*zoom);
}

void TMainForm::SyncZoomControls(double zoom, const GString& zoomText)
{
    while (zoomComboBox->itemCount() > int(zoombar::kPercentages.size()))
        zoomComboBox->removeItem(int(zoombar::kPercentages.size()));
    const int entry = zoombar::entryOfZoom(zoom);
    if (entry >= 0) {
        zoomComboBox->setItemIndex(entry, false);
    } else {
        zoomComboBox->addItem(zoomText);
        zoomComboBox->setItemIndex(int(zoombar::kPercentages.size()), false);
    }
    zoomTrackBar->setPosition(zoombar::positionOfZoom(zoom, zoomTrackBar->getMin(), zoomTrackBar->getMax()), false);
}

void TMainForm::OnColorChooserChanged(CtColorChooser* chooser)
{
    // The painting colour keeps no alpha.
    theConfig.paintColor.setARGB(chooser->getColor() & 0xFFFFFFu);
}

void TMainForm::UpdateColorButton()
{
    if (colorChooser)
        colorChooser->setColor(theConfig.paintColor.toARGB() & 0xFFFFFFu);
}
