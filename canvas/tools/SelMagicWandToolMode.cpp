// SelMagicWandToolMode: selects the area of like colour under the click.
#include "canvas/tools/SelMagicWandToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/frame/PicFrame.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "toolpanels/AreaToolPanels.h"

// Selects by flood fill from a left press, using the panel's selection mode and wand parameters;
// the panel is made on first use. A press on an object ends the stroke and sets the object cursor,
// a press outside the picture does nothing, and the right button's release opens the object menu
// on TPicFrame windows. Moves only update cursor and status.
SelMagicWandToolMode::SelMagicWandToolMode() : panel_([] { return std::make_unique<SelMagicWandToolModeDlg>(); }) {}

SelMagicWandToolMode::~SelMagicWandToolMode() = default;

ToolParamsDlg* SelMagicWandToolMode::optionPanel()
{
    return panel_.get();
}

void SelMagicWandToolMode::mouseMove(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t)
{
    showAreaCursor(frame ? frame->picture() : nullptr, p);
    showStatus(positionText(p));
}

void SelMagicWandToolMode::mouseDown(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (button != 0 || !picture)
        return;
    if (pickObject(picture, p)) {
        endStroke();
        showCursor(-7);
        return;
    }
    // Points outside 0 to width - 1 and 0 to height - 1 are ignored, e.g. x equal to the width.
    if (p.x < 0 || p.y < 0 || p.x >= picture->width() || p.y >= picture->height())
        return;
    // The window repaints only when the fill reports a change.
    if (picture->selectByFloodFill(uint8_t(panel_->selectionMode()), p, panel_->wandParams()))
        frame->invalidateAll();
}

void SelMagicWandToolMode::mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint&, uint8_t, int button)
{
    if (button == 1)
        if (auto* picFrame = dynamic_cast<TPicFrame*>(frame))
            picFrame->ShowObjectPopup(windowPoint, false);
}
