// SelPaintToolMode: paints the selection with the brush.
#include "canvas/tools/SelPaintToolMode.h"

#include "canvas/PictureWindow.h"
#include "canvas/brush/Brush.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"
#include "toolpanels/SelToolPanels.h"

#include <string>

namespace {

// Paints into the selection mask with the brush in two styles chosen on the panel: freehand, where
// each move paints from the last point, or line, where an overlay segment is dragged and painted
// once on release. mouseDown backs up the selection, or clears it in the new mode, and records
// strokePicture_ and lastPoint_. mouseUp ends the stroke, files the painted stroke as one
// selection step against that backup, then drops the backup and the stroke. The constructor and
// destructor link and unlink the panel as template panel.
constexpr uint8_t leftHeld = 8;
constexpr uint8_t rightHeld = 16;
constexpr uint8_t middleHeld = 32;

} // namespace

SelPaintToolMode::SelPaintToolMode()
    : panel_([this] {
          // When first made, the panel gets the brush templates and is registered as the template
          // panel.
          auto panel = std::make_unique<SelPaintToolModeDlg>(brushTemplates());
          setTemplatePanel(panel.get());
          return panel;
      })
{
    takeStartTemplate(0);
}

SelPaintToolMode::~SelPaintToolMode()
{
    // The template panel link is cleared before panel_ destroys the panel.
    setTemplatePanel(nullptr);
}

ToolParamsDlg* SelPaintToolMode::optionPanel()
{
    return panel_.get();
}

void SelPaintToolMode::clearForNew(PictureWindow* frame, PM::Picture& picture)
{
    (void)picture.backupSelection();
    if (PM::Layer* layer = picture.currentLayer())
        layer->restoreFromEffectSource();
    picture.selection()->clear();
    picture.selection()->updateBounds();
    if (frame)
        frame->invalidateAll();
}

void SelPaintToolMode::mouseDown(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (!picture || !brush() || isStroking())
        return;
    beginStroke();
    const bool onObject = pickObject(picture, p) != nullptr;
    const bool newMode = panel_->selectionMode() == 0;
    if (!panel_->isLineStyle()) {
        if (onObject) {
            endStroke();
            showCursor(-7);
            return;
        }
        // Worked: new mode with the left button gives 0; the right button or subtract mode gives
        // 2; anything else gives 1, e.g. add mode with the left button.
        strokeMode_ = newMode && button == 0 ? 0 : panel_->selectionMode() == 2 || button == 1 ? 2 : 1;
        if (strokeMode_ == 0)
            clearForNew(frame, *picture);
        else
            (void)picture->backupSelection();
        const bool subtract = button == 1 || panel_->selectionMode() == 2;
        // One dab at the press point, so a click without movement still paints.
        paintLine(*picture, *brush(), p, p, subtract ? PM::dmSelectSubtract : PM::dmSelectAdd);
        setStrokeRefresh(frame, true);
    } else {
        strokeMode_ = newMode ? 0 : panel_->selectionMode();
        if (newMode)
            clearForNew(nullptr, *picture);
        else
            (void)picture->backupSelection();
        line().setFrame(frame);
        line().setSegment(p, p);
        line().update(false);
    }
    // The stroke belongs to this picture; moves over another picture do not paint.
    strokePicture_ = picture;
    lastPoint_ = p;
}

void SelPaintToolMode::mouseMove(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t shift)
{
    outline().setFrame(frame);
    outline().setPosition(p.x, p.y);
    outline().update(true);
    // Left, right or middle held all count as a drag.
    const bool held = shift & (leftHeld | rightHeld | middleHeld);
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (!held || !isStroking() || picture != strokePicture_ || !picture) {
        showCursor(held || (picture && picture->objectAt(p)) ? -7 : -3);
        showStatus(positionText(p));
        return;
    }
    if (!panel_->isLineStyle()) {
        showStatus(positionText(p));
        // Freehand paints nothing while the picture has a current object.
        if (picture->currentObject()) {
            showCursor(-7);
            return;
        }
        showCursor(-3);
        const bool subtract = (shift & rightHeld) || panel_->selectionMode() == 2;
        paintLine(*picture, *brush(), lastPoint_, p, subtract ? PM::dmSelectSubtract : PM::dmSelectAdd);
        // lastPoint_ advances each move so the next segment starts where this one ended.
        lastPoint_ = p;
        return;
    }
    showCursor(-3);
    line().setEnd(p);
    line().update(false);
    // In the line style lastPoint_ stays at the press, so the status shows start, end and offset,
    // e.g. (10,10)->(25,4)  [15,-6].
    const GPoint s = lastPoint_;
    showStatus(GString(("(" + std::to_string(s.x) + "," + std::to_string(s.y) + ")->(" + std::to_string(p.x) + "," +
                        std::to_string(p.y) + ")  [" + std::to_string(p.x - s.x) + "," + std::to_string(p.y - s.y) +
                        "]")
                           .c_str()));
}

void SelPaintToolMode::mouseUp(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    PM::Picture* picture = strokePicture_;
    // Freehand turns the stroke refresh off before the release work.
    if (!panel_->isLineStyle())
        setStrokeRefresh(frame, false);
    if (panel_->isLineStyle()) {
        showAreaCursor(frame ? frame->picture() : nullptr, p);
        showStatus(positionText(p));
        line().setVisible(false);
        // Only left and right releases paint the segment; right subtracts.
        if (isStroking() && picture && (button == 0 || button == 1)) {
            const bool subtract = button == 1 || panel_->selectionMode() == 2;
            paintLine(*picture, *brush(), lastPoint_, p, subtract ? PM::dmSelectSubtract : PM::dmSelectAdd);
        }
    }
    if (!isStroking())
        return;
    endStroke();
    strokePicture_ = nullptr;
    if (picture) {
        // The mask already shows the stroke: the step records it against the copy kept at the press.
        if (picture->selection(true))
            (void)picture->paintSelection(0, picture->stroke(), brush(), strokeMode_);
        picture->discardSelectionBackup();
        picture->stroke().clear();
        if (frame)
            frame->invalidateAll();
    }
}
