// The main window's five tool bars: which buttons each holds, their skins, hints and commands,
// the tool buttons' group and the zoom controls.
#include "app/mainform/MainForm.h"
#include "dialogs/tutor/Tutor.h"

#include "app/mainform/ZoomMath.h"
#include "canvas/tools/ToolMode.h"
#include "canvas/tools/ToolModeSrv.h"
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
#include "ui/GammaTables.h"
#include "ui/controls/CtColorChooser.h"

#include <algorithm>

namespace {

// The order matters: BuildToolButtons indexes its bars array (standard, one-click, effects, tools,
// zoom) by these values, so a change here must be followed there.
enum Bar : std::uint8_t { Standard, OneClick, Effects, Tools, Zoom };

// One row per button, read by the build and click handlers below; rows are found by button pointer
// or tool mode with a linear walk.
struct ButtonRow {
    Bt::Id id;
    Bar bar;
    const char* element;   // the button's phases in the bar's button skin
    int hintId;            // 0: no hint
    // Rows outside the tools bar carry ToolModeID(0), which is never read for them since the tool
    // handlers skip non-tool rows.
    ToolModeID tool;       // tool buttons: the mode they select
    int controlId;         // the session control that enables it; -1 none
    const char* usage;     // tool buttons: the usage event of a click; null none
};

// In the order in which the buttons are made and placed.
constexpr ButtonRow kButtons[Bt::Count] = {
    {Bt::New, Standard, "New", 49794, ToolModeID(0), 0, nullptr},
    {Bt::Open, Standard, "Open", 49859, ToolModeID(0), 1, nullptr},
    {Bt::FileBrowser, Standard, "FileBrowser", 49360, ToolModeID(0), 2, nullptr},
    {Bt::Save, Standard, "Save", 50035, ToolModeID(0), 3, nullptr},
    {Bt::Print, Standard, "Print", 49404, ToolModeID(0), 4, nullptr},
    {Bt::Undo, Standard, "Undo", 0, ToolModeID(0), -1, nullptr},
    {Bt::Redo, Standard, "Redo", 0, ToolModeID(0), -1, nullptr},
    {Bt::PicBrowser, Standard, "PicBrowser", 50293, ToolModeID(0), 7, nullptr},
    {Bt::LayerWin, Standard, "LayerWin", 49855, ToolModeID(0), 8, nullptr},
    {Bt::OneClick, OneClick, "OneClick", 49241, ToolModeID(0), -1, nullptr},
    {Bt::FxBrCtr, Effects, "FxBrCtr", 49558, ToolModeID(0), -1, nullptr},
    {Bt::FxGamma, Effects, "FxGamma", 49526, ToolModeID(0), -1, nullptr},
    {Bt::FxRGB, Effects, "FxRGB", 49965, ToolModeID(0), -1, nullptr},
    {Bt::AutoContrast, Effects, "AutoContrast", 50294, ToolModeID(0), -1, nullptr},
    {Bt::AutoColor, Effects, "AutoColor", 50295, ToolModeID(0), -1, nullptr},
    {Bt::WhiteBalance, Effects, "WhiteBalance", 50361, ToolModeID(0), -1, nullptr},
    {Bt::Warp, Effects, "Warp", 49508, ToolModeID(0), 28, nullptr},
    {Bt::Penvara, Effects, "Penvara", 49606, ToolModeID(0), -1, nullptr},
    {Bt::FxBrowser, Effects, "FxBrowser", 49424, ToolModeID(0), -1, nullptr},
    {Bt::Mover, Tools, "Mover", 49852, tmMover, 9, "ToolMover"},
    {Bt::Zoom, Tools, "Zoom", 49702, tmZoom, 10, "ToolZoom"},
    {Bt::SelRect, Tools, "SelRect", 49940, tmSelForm, 11, "ToolSel"},
    {Bt::SelLasso, Tools, "SelLasso", 49669, tmSelLasso, 12, "ToolSelLasso"},
    {Bt::SelPaint, Tools, "SelPaint", 49733, tmSelPaint, 13, "ToolSelPaintMask"},
    {Bt::MagicWand, Tools, "MagicWand", 50201, tmMagicWand, 14, "ToolSelMagicWand"},
    {Bt::Crop, Tools, "Crop", 49300, tmCrop, 15, "ToolCrop"},
    {Bt::Horizon, Tools, "Horizon", 50362, tmHorizon, 16, "ToolHorizon"},
    {Bt::Text, Tools, "Text", 50072, tmText, 17, "ToolText"},
    {Bt::RedEyes, Tools, "RedEyes", 49968, tmRedEyes, 18, "ToolRedEyes"},
    {Bt::Smooth, Tools, "Smooth", 50176, tmSmooth, 19, "ToolSmooth"},
    {Bt::Sharpen, Tools, "Sharpen", 49976, tmSharpen, 20, "ToolSharpen"},
    {Bt::Clone, Tools, "Clone", 49639, tmClone, 21, "ToolClone"},
    {Bt::FloodFill, Tools, "FloodFill", 50353, tmFloodFill, 22, "ToolFloodFill"},
    {Bt::Gradient, Tools, "Gradient", 49756, tmGradient, 23, "ToolGradient"},
    {Bt::Paint, Tools, "Paint", 49753, tmPaint, 24, nullptr},
    {Bt::Pen, Tools, "Pen", 49349, tmPen, 25, "ToolPen"},
    {Bt::Pipette, Tools, "Pipette", 49901, tmPipette, 26, "ToolPipette"},
    {Bt::Zoom100, Zoom, "Zoom100", 50277, ToolModeID(0), -1, nullptr},
    {Bt::ZoomFit, Zoom, "ZoomFit", 49529, ToolModeID(0), -1, nullptr},
};

// Checks only the row count; buttonControl reads kButtons[id] directly, so each row must also sit
// at the position of its own id.
static_assert(sizeof kButtons / sizeof kButtons[0] == Bt::Count);

} // namespace

// Non-tool buttons get a member that OnCommandButton calls. Tool rows fall to the default and get
// null, which BuildToolButtons does not treat as disabling, since tool clicks go through
// OnToolButton.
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
    case Bt::OneClick:
        return &TMainForm::OpenTutorMIClick;
    case Bt::AutoContrast:
        return &TMainForm::ApplyAutoContrast;
    case Bt::AutoColor:
        return &TMainForm::ApplyAutoColor;
    case Bt::Undo:
        return &TMainForm::UndoItemClick;
    case Bt::Redo:
        return &TMainForm::RedoItemClick;
    case Bt::FxBrCtr:
        return &TMainForm::FxBrCtrButtonClick;
    case Bt::FxGamma:
        return &TMainForm::FxGammaButtonClick;
    case Bt::FxRGB:
        return &TMainForm::FxRGBButtonClick;
    case Bt::WhiteBalance:
        return &TMainForm::WhiteBalanceButtonClick;
    case Bt::Warp:
        return &TMainForm::WarpButtonClick;
    case Bt::Penvara:
        return &TMainForm::PenvaraButtonClick;
    case Bt::LayerWin:
        return &TMainForm::ObjectManagerTwMIClick;
    case Bt::PicBrowser:
        return &TMainForm::PicBrowserTwMIClick;
    case Bt::FxBrowser:
        return &TMainForm::EffectBrowserTwMIClick;
    case Bt::Zoom100:
        return &TMainForm::Zoom100ButtonClick;
    case Bt::ZoomFit:
        return &TMainForm::ViewAllItemClick;
    default:
        return nullptr;
    }
}

// The session control that enables the button, or -1 for none; Warp gives 28 and Undo gives -1.
int TMainForm::buttonControl(Bt::Id id)
{
    return kButtons[id].controlId;
}

// Makes the five bars without a parent. The tools bar uses its own skin, the others use the main
// tool-bar skin, and the one-click bar gets no caption. This must run before BuildToolButtons.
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

// Makes one button per table row in table order, so a row's position fixes its place in its bar.
// It needs the bars from BuildToolBars and both panels to exist already.
void TMainForm::BuildToolButtons()
{
    SkinSrv* skins = guiContext().skinSrv;
    GcToolBar* bars[] = {standardBar, oneClickBar, effectsBar, toolsBar, zoomBar};
    toolButtonGroup = new GcButtonGroup;
    for (const ButtonRow& row : kButtons) {
        // The zoom controls are made just before the first zoom button, so the track bar and combo
        // box come ahead of Zoom100 and ZoomFit in the zoom bar.
        if (row.bar == Zoom && row.id == Bt::Zoom100)
            BuildZoomControls();
        auto* b = new GcButton(nullptr);
        GSkin* skin = row.bar == Tools ? skins->toolsToolBarButtonsSkin : skins->mainToolBarButtonsSkin;
        b->setPhases(skin->getButtonPhases(row.element));
        if (row.hintId)
            b->setHint(LoadRStrG(row.hintId));
        if (row.bar == Tools) {
            // Tool buttons act on press, share one group and select a tool mode; every other
            // button runs its command.
            b->setClickOnPress(true);
            b->setGroup(toolButtonGroup);
            b->setOnClick(new GFunctor1_void<TMainForm, GcButton*>(this, &TMainForm::OnToolButton));
        } else {
            b->setOnClick(new GFunctor1_void<TMainForm, GcButton*>(this, &TMainForm::OnCommandButton));
        }
        // A button whose command is not there stays disabled whatever the session says.
        if (!buttonCommand(row.id) && row.bar != Tools)
            b->setEnabled(false);
        // This relies on the Bar enum matching the order of the bars array above.
        bars[row.bar]->add(b);
        buttons[std::size_t(row.id)] = b;
    }
    // Added after the loop, so the colour chooser ends the tools bar after its last tool button.
    colorChooser = new CtColorChooser(nullptr, skins->toolsToolBarButtonsSkin);
    colorChooser->setHint(LoadRStrG(49716));
    // Swatches are drawn through the display-gamma tables, while the stored colour itself stays
    // unmapped.
    colorChooser->setSwatchMapping([](std::uint32_t rgb) { return applyGammaTables(rgb, displayGammaTables()); });
    colorChooser->setListener(new GFunctor1_void<TMainForm, CtColorChooser*>(this, &TMainForm::OnColorChooserChanged));
    toolsBar->add(colorChooser);
    UpdateColorButton();

    // The four command bars go into the main tool-bar panel in this order; the tools bar goes into
    // its own panel.
    mainToolBarPanel->add(standardBar);
    mainToolBarPanel->add(oneClickBar);
    mainToolBarPanel->add(effectsBar);
    mainToolBarPanel->add(zoomBar);
    toolBarPanel->add(toolsBar);
    // The task assistant's panel is made once the window shows (TutorPanel); its hooks are here.
    InstallTutorHooks();
}

// Called from BuildToolButtons while the zoom bar is being filled. The track bar spans 0 to 100
// and starts at 50; zoombar maps positions to zooms and back.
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
    // One entry per listed percentage, so 100 shows as "100%"; SyncZoomControls relies on these
    // being the first entries.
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

// Finds the tool row of the clicked button, switches to its mode without forcing it and counts the
// row's usage event. The Paint row has no event, so its clicks are not counted.
void TMainForm::OnToolButton(GcButton* b)
{
    for (const ButtonRow& row : kButtons)
        if (buttons[std::size_t(row.id)] == b && row.bar == Tools) {
            SetToolMode(row.tool, false);
            if (row.usage)
                CountUsage(row.usage);
            return;
        }
}

// Runs the command of the clicked button's row; a row without a command, such as a tool row, does
// nothing.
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
    // A mode without a button (the hand, the white balance) leaves every tool button up.
    for (const ButtonRow& row : kButtons)
        if (row.bar == Tools)
            buttons[std::size_t(row.id)]->setDown(false);
}

// The change flag is unused; the position becomes a zoom over the bar's own min and max.
void TMainForm::OnZoomTrackBar(GcTrackBar* bar, bool)
{
    RequestZoom(zoombar::zoomAtPosition(bar->getPosition(), bar->getMin(), bar->getMax()));
}

void TMainForm::OnZoomComboBox(GcComboBox* box)
{
    // Text that zoomOfText cannot read gives no value, and the zoom stays as it is.
    if (const auto zoom = zoombar::zoomOfText(box->getText().c_str()))
        RequestZoom(*zoom);
}

// Keeps the combo box at the listed percentages plus at most one extra entry, removing any extra
// from an earlier call first so extras never pile up.
void TMainForm::SyncZoomControls(double zoom, const GString& zoomText)
{
    while (zoomComboBox->itemCount() > int(zoombar::kPercentages.size()))
        zoomComboBox->removeItem(int(zoombar::kPercentages.size()));
    const int entry = zoombar::entryOfZoom(zoom);
    // A zoom matching a listed entry selects that entry. Any other zoom is appended as its text
    // and selected just past the list: with n listed entries, it becomes entry n.
    if (entry >= 0) {
        zoomComboBox->setItemIndex(entry, false);
    } else {
        zoomComboBox->addItem(zoomText);
        zoomComboBox->setItemIndex(int(zoombar::kPercentages.size()), false);
    }
    // The track bar follows the same zoom, mapped back to a position over its min and max.
    zoomTrackBar->setPosition(zoombar::positionOfZoom(zoom, zoomTrackBar->getMin(), zoomTrackBar->getMax()), false);
}

// Stores the chooser's colour with the top byte cleared, so 0x80FF0000 becomes 0x00FF0000.
void TMainForm::OnColorChooserChanged(CtColorChooser* chooser)
{
    // The painting colour keeps no alpha.
    theConfig.paintColor.setARGB(chooser->getColor() & 0xFFFFFFu);
}

// Does nothing until BuildToolButtons has made the chooser, which calls this right afterwards.
void TMainForm::UpdateColorButton()
{
    // The chooser holds the painting colour as it is and shows it through the display-gamma
    // tables, so that what it hands back is never the shown colour.
    if (colorChooser)
        colorChooser->setColor(theConfig.paintColor.toARGB() & 0xFFFFFFu);
}

namespace {

// Gives the tool button the glyph of the tool's present variant and the hint of the choice (none
// for a choice out of range).
void showToolVariant(GcButton* button, ToolMode* tool, int choice, const int (&hints)[2])
{
    if (!button)
        return;
    SkinSrv* skins = guiContext().skinSrv;
    // Without the skin or the tool, the button keeps its glyph, but its hint is still updated.
    if (skins && skins->toolsToolBarButtonsSkin && tool)
        button->setPhases(skins->toolsToolBarButtonsSkin->getButtonPhases(tool->name()));
    // Choice 0 or 1 picks that hint; any other choice clears the hint.
    button->setHint(choice == 0 || choice == 1 ? LoadRStrG(hints[choice]) : GString());
    button->repaint();
}

} // namespace

// Shape 0 shows the rectangle hint and 1 the round one; without the tool-mode service, only the
// hint changes.
void TMainForm::SetSelFormButtonShape(int shape)
{
    constexpr int kHints[2] = {49940, 49971};   // "Rectangle mask", "Round mask"
    showToolVariant(button(Bt::SelRect), services.toolModes ? services.toolModes->mode(tmSelForm) : nullptr, shape,
                    kHints);
}

// Mode 0 gives the lasso hint and 1 the magnetic one, as for the selection-form button.
void TMainForm::SetLassoButtonMode(int mode)
{
    constexpr int kHints[2] = {49668, 50298};   // "Lasso", "Magnetic lasso"
    showToolVariant(button(Bt::SelLasso), services.toolModes ? services.toolModes->mode(tmSelLasso) : nullptr, mode,
                    kHints);
}
