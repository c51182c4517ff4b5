// The pipette and the white-balance tool.
#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/frame/PicFrame.h"
#include "canvas/tools/PipetteToolMode.h"
#include "canvas/tools/SelectionEdits.h"
#include "canvas/tools/WhiteBalanceToolMode.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "ui/Config.h"

#include "libs/GCL/GStringTable.h"

#include <string>

namespace {

// Samples the average colour of the picture under the pointer and, while the left button is held,
// makes it the paint colour; the white-balance tool reuses that sampling and then hands the picked
// colour to the current layer's effect. The pipette averages either a square around the pointer
// or, in area mode, a rectangle dragged on a frame overlay the tool owns. mouseMove keeps sampled_
// current, so a plain press in mouseDown only has to commit it. WhiteBalanceToolMode runs the
// pipette's release first, then leaves the tool.
constexpr uint8_t leftHeld = 8;
constexpr int whiteBalanceHint = 50363;

// The colour is stored in the shared configuration before the Shell is told, so the notification
// sees the new value.
void setPaintColor(const GColor& colour)
{
    theConfig.paintColor = colour;
    Shell::paintColorChanged();
}

// Walks window, picture, current layer, effect; any missing link gives null, so callers need only
// one test.
PM::Effect* currentEffect(const PictureWindow* frame)
{
    const PM::Picture* picture = frame ? frame->picture() : nullptr;
    const PM::Layer* layer = picture ? picture->currentLayer() : nullptr;
    return layer ? layer->effect() : nullptr;
}

} // namespace

PipetteToolMode::PipetteToolMode()
{
    // The frame overlay is owned by the tool from the start; mouseDown gives it a window and a
    // rectangle only when an area drag begins.
    ownOverlays().push_back(&sampleFrame_);
}

std::unique_ptr<PipetteToolModeDlg> PipetteToolMode::makePanel() const
{
    auto panel = std::make_unique<PipetteToolModeDlg>();
    panel->setSampleIndex(startIndex_);
    return panel;
}

void PipetteToolMode::setSampleIndex(int index)
{
    // Once the panel exists it takes the index directly; before that, an index from 0 to
    // kSampleRanges - 1 waits in startIndex_ for makePanel, and any other index is ignored.
    if (panel_.made())
        panel_->setSampleIndex(index);
    else if (index >= 0 && index < PipetteToolModeDlg::kSampleRanges)
        startIndex_ = index;
}

void PipetteToolMode::mouseMove(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t shift)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    (void)SkinForm::SetMouseCursor(cursor());
    showStatus(positionText(p) + " " + statusHint());
    if (!picture)
        return;
    // Any shift value with bit 8 set counts as the left button held.
    const bool left = (shift & leftHeld) != 0;
    GRect r;
    // While dragging in area mode the overlay shows the rectangle as dragged, and the sample uses
    // a normalised copy, so a drag up or left still covers the right pixels.
    if (isAreaSample() && left) {
        r = dragRectTo(dragRect_, p);
        dragRect_ = r;
        sampleFrame_.setRect(r);
        r = r.normalized();
    } else {
        // The rectangle entry without a drag reads the one pixel under the pointer.
        const int h = isAreaSample() ? 0 : sampleSize() / 2;
        // Worked: sampleSize 5 gives h 2, so the point (10,10) reads left 8, top 8, right 13,
        // bottom 13; the +1 makes the far edges exclusive, giving 5 by 5 pixels.
        r = GRect(p.x - h, p.y - h, p.x + h + 1, p.y + h + 1);
    }
    sampled_ = picture->averageColorIn(ClipRect(r.left, r.top, r.right, r.bottom), false);
    if (left)
        setPaintColor(sampled_);
}

void PipetteToolMode::mouseDown(PictureWindow* frame, const GPoint&, const GPoint& p, uint8_t, int button)
{
    if (button != 0 || !frame || !frame->picture())
        return;
    if (isAreaSample()) {
        // The drag starts as an empty rectangle at the press point; mouseMove grows it.
        dragRect_ = GRect(p.x, p.y, p.x, p.y);
        sampleFrame_.setFrame(frame);
        sampleFrame_.setRect(dragRect_);
    } else {
        // Commits the colour sampled by the last mouseMove, so a click without movement uses the
        // colour already under the pointer.
        setPaintColor(sampled_);
    }
}

void PipetteToolMode::mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint&, uint8_t, int button)
{
    const PM::Picture* picture = frame ? frame->picture() : nullptr;
    if (button == 0) {
        if (isAreaSample())
            sampleFrame_.setVisible(false);
        // The gift-card editor takes the picked colour as text.
        if (picture && picture->kind() == 3) {
            // Each channel is shifted right by 8 before it is written, so a channel value of 53713
            // appears as 209.
            const GColor& c = theConfig.paintColor;
            (void)copyTextToClipboard(std::to_string(c.red >> 8) + "," + std::to_string(c.green >> 8) + "," +
                                      std::to_string(c.blue >> 8));
        }
    } else if (button == 1) {
        // The right button opens the object menu only on TPicFrame windows; other windows get
        // nothing.
        if (auto* picFrame = dynamic_cast<TPicFrame*>(frame))
            picFrame->ShowObjectPopup(windowPoint, false);
    }
}

GString WhiteBalanceToolMode::statusHint() const
{
    return LoadRStrG(whiteBalanceHint);
}

void WhiteBalanceToolMode::mouseUp(PictureWindow* frame, const GPoint& windowPoint, const GPoint& picturePoint,
                                   uint8_t shift, int button)
{
    // The pipette's release runs first, so any area frame is hidden and the clipboard text written
    // before the white point is sent.
    PipetteToolMode::mouseUp(frame, windowPoint, picturePoint, shift, button);
    if (button != 0)
        return;
    // Effects other than the tone curve and the level balance are left as they are; those two
    // tell their panel, whose preview renders the layer again.
    const GColor picked = theConfig.paintColor;
    // A local copy of the paint colour is passed by address; with no window, picture, layer or
    // effect nothing is sent.
    if (PM::Effect* effect = currentEffect(frame))
        Shell::effectWhitePoint(effect, &picked);
    // The tool leaves itself after one pick, whether or not an effect received the colour.
    Shell::popToolMode();
}

void WhiteBalanceToolMode::deactivate(PictureWindow* frame)
{
    // Deactivation sends null where mouseUp sends the picked colour.
    if (PM::Effect* effect = currentEffect(frame))
        Shell::effectWhitePoint(effect, nullptr);
}
