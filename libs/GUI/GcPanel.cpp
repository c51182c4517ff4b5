/*
 * GcPanel lets its layout decide its size, GcForm parents one window control and stretches it over
 * the container, and GcSnapPanel stacks a header above one content component and hides the content
 * while collapsed. The header paints a skin snippet and the panel's caption, and it toggles the
 * panel when the mouse is released over it. open and close each ask for a new layout, so the
 * panel's height follows the content's visibility.
 */
#include "libs/GUI/GcPanel.h"

#include "libs/GUI/GBitmap.h"
#include "libs/GUI/GuiContext.h"
#include "libs/GUI/SkinModel.h"
#include "libs/GUI/SkinSrv.h"

// ---- GcPanel ----------------------------------------------------------------------------------

GcPanel::GcPanel(GcComponent* owner, GLayoutManager* layout) : GcContainer(owner, layout)
{
    // Not fixed, so the preferred size comes from the layout manager.
    sizeFixed = false;
}

// ---- GcForm -----------------------------------------------------------------------------------

GcForm::GcForm(GcComponent* owner, TWinControl* form) : GcContainer(owner, nullptr), form(form)
{
    setPreferredSize(GSize(form->Width(), form->Height()));
    addControl(form);
}

GcForm::~GcForm()
{
    if (form)
        removeControl(form);
    // Deleting null does nothing, so after releaseForm there is nothing left to free here.
    delete form;
}

TWinControl* GcForm::releaseForm()
{
    TWinControl* released = form;
    if (released)
        removeControl(released);
    form = nullptr;
    return released;
}

void GcForm::doLayout()
{
    if (!form)
        return;
    form->SetVisible(true);
    form->SetBounds(0, 0, width, height);
}

void GcForm::refreshLayout()
{
    if (!form)
        return;
    form->SetVisible(true);
    form->SetBounds(0, 0, width - 1, height - 1);
    form->SetBounds(0, 0, width, height);
}

// ---- GcSnapPanelHeader ------------------------------------------------------------------------

GcSnapPanelHeader::GcSnapPanelHeader(GcComponent* owner, GcSnapPanel* panel) : GcComponent(owner), panel(panel)
{
    setDoubleBuffered(true);
    setFixedSize(GSize(283, 27));
}

void GcSnapPanelHeader::paint(TCanvas* canvas)
{
    canvas->Brush->Style = bsSolid;
    canvas->Brush->Color = TColor(RGB(237, 242, 249));
    canvas->FillRect(TRect(0, 0, width, height));
    const char* snippet = "SnapOpen";
    // Open shows SnapOpen; closed shows SnapClosed without the mouse, SnapOpen while the button is
    // held after a press, and SnapMouseOver while only hovered.
    if (panel->isCollapsed())
        snippet = !isMouseOver() ? "SnapClosed" : isMouseCaptured() ? "SnapOpen" : "SnapMouseOver";
    if (SkinSrv* skins = guiContext().skinSrv; skins && skins->tutorSkin)
        if (GBitmap* strip = skins->tutorSkin->getSnippet(snippet))
            canvas->Draw(2, 2, strip);
    canvas->Brush->Style = bsClear;
    canvas->Font->Name = "Arial";
    canvas->Font->Size = 9;
    canvas->Font->Style = fsBold;
    canvas->Font->Color = TColor(RGB(64, 64, 64));
    canvas->TextOut(30, 6, panel->getCaption().c_str());
}

void GcSnapPanelHeader::mouseDown(TShiftState, const GPoint&)
{
    captureMouse();
    invalidate();
}

void GcSnapPanelHeader::mouseUp(TShiftState, const GPoint&)
{
    releaseMouse();
    // A release outside the header cancels the click and leaves the panel as it was.
    if (!isMouseOver())
        return;
    if (panel->isCollapsed())
        panel->open();
    else
        panel->close();
    invalidate();
}

void GcSnapPanelHeader::mouseEnter()
{
    invalidate();
}

void GcSnapPanelHeader::mouseLeave()
{
    GcComponent::mouseLeave();
    invalidate();
}

// ---- GcSnapPanel ------------------------------------------------------------------------------

GcSnapPanel::GcSnapPanel(GcComponent* owner, GcComponent* content)
    : GcContainer(owner, new FlowLayout(FlowLayout::Vertical, FlowLayout::Start, FlowLayout::Start, 0, 0)),
      header(new GcSnapPanelHeader(nullptr, this)), content(content)
{
    sizeFixed = false;
    add(header);
    add(content);
    // Forced to false just before close(), which returns early when already collapsed; with the
    // member's default of true the content would stay visible.
    collapsed = false;
    setCaption(content->getCaption());
    close();
}

GcSnapPanel::~GcSnapPanel()
{
    remove(header);
    // The header is owned here and is removed before it is deleted; the content is left to its
    // owner.
    delete header;
}

void GcSnapPanel::open()
{
    if (!collapsed)
        return;
    collapsed = false;
    content->setVisible(true);
    // A content that is no container does not ask for a new layout itself.
    layoutChanged();
}

void GcSnapPanel::close()
{
    if (collapsed)
        return;
    collapsed = true;
    content->setVisible(false);
    layoutChanged();
}
