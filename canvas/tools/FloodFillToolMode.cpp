// FloodFillToolMode: fills the area of like colour under the click.
#include "canvas/tools/FloodFillToolMode.h"

#include "canvas/PictureWindow.h"
#include "model/picture/Picture.h"
#include "toolpanels/AreaToolPanels.h"

// The panel is made on first use, through the factory lambda.
FloodFillToolMode::FloodFillToolMode() : panel_([] { return std::make_unique<FloodFillToolModeDlg>(); }) {}

FloodFillToolMode::~FloodFillToolMode() = default;

ToolParamsDlg* FloodFillToolMode::optionPanel()
{
    return panel_.get();
}

// The cursor is re-set on every move, so it stays the bucket.
void FloodFillToolMode::mouseMove(PictureWindow*, const GPoint&, const GPoint& p, uint8_t)
{
    showCursor(kFillCursor);
    showStatus(positionText(p));
}

// Only a left press inside the picture fills; in a 100x50 picture, x runs from 0 to 99 and y from
// 0 to 49.
void FloodFillToolMode::mouseDown(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (button != 0 || !picture || p.x < 0 || p.y < 0 || p.x >= picture->width() || p.y >= picture->height())
        return;
    // The view is repainted only when floodFill reports a change.
    if (picture->floodFill(true, p, panel_->wandParams(), uint8_t(panel_->mixOp()), panel_->mixTransparency()))
        frame->invalidateAll();
}
