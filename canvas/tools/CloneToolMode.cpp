// CloneToolMode: paints pixels copied from a source point.
#include "canvas/tools/CloneToolMode.h"

#include "canvas/frame/PicFrame.h"
#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"

namespace {

using SourceListener = GFunctor1_void<CloneToolMode, PM::Layer*>;

// This bit of the shift argument marks Shift held.
constexpr uint8_t shiftHeld = 1;

// Only a TPicFrame can push its drawing to the screen; other windows are skipped.
void flush(PictureWindow* window)
{
    if (auto* frame = dynamic_cast<TPicFrame*>(window))
        frame->FlushToScreen();
}

} // namespace

CloneToolMode::CloneToolMode()
{
    takeStartTemplate(0);
}

CloneToolMode::~CloneToolMode()
{
    // The marker sits in the source window only while a stroke is cloning.
    if (cloning_)
        if (auto* frame = dynamic_cast<TPicFrame*>(sourceWindow_))
            frame->RemoveOverlayObject(&marker_);
    stopWatchingSource();
}

void CloneToolMode::stopWatchingSource()
{
    // Stops the source layer from calling forgetSource after the tool has dropped or replaced it.
    if (sourceLayer_)
        sourceLayer_->removeDestroyListener(SourceListener(this, &CloneToolMode::forgetSource));
}

bool CloneToolMode::acceptsLayerEffect(PM::Effect* effect)
{
    // The effect's answer is ignored, and any effect, including null, is accepted.
    if (effect)
        (void)effect->takeCloneSource(sourceLayer_, offset_.x, offset_.y);
    return true;
}

GString CloneToolMode::statusHint() const
{
    return cloning_ ? GString() : LoadRStrG(50014);
}

void CloneToolMode::forgetSource(PM::Layer*)
{
    // Clearing offsetPending_ as well makes the next stroke wait for a newly defined source.
    if (cloning_)
        if (auto* frame = dynamic_cast<TPicFrame*>(sourceWindow_))
            frame->RemoveOverlayObject(&marker_);
    sourceWindow_ = nullptr;
    sourceLayer_ = nullptr;
    offsetPending_ = false;
}

void CloneToolMode::updateMarker(PictureWindow* frame, const GPoint& p)
{
    if (!sourceLayer_)
        return;
    const GPoint pos = sourceLayer_->position();
    marker_.setFrame(sourceWindow_);
    // Marker = source layer position + pointer's layer point + offset. Example: layer at (10,0),
    // point (50,40), offset (-20,5) gives (40,45).
    marker_.setPosition(double(pos.x + p.x + offset_.x), double(pos.y + p.y + offset_.y));
    marker_.update(true);
    // A source in another window gets no repaint from the current stroke, so it is flushed
    // explicitly.
    if (frame != sourceWindow_)
        flush(sourceWindow_);
}

void CloneToolMode::mouseDown(PictureWindow* frame, const GPoint& w, const GPoint& p, uint8_t shift, int button)
{
    PM::Picture* picture = frame ? frame->picture() : nullptr;
    PM::Layer* layer = picture ? picture->currentLayer() : nullptr;
    if (!layer)
        return;
    const GPoint inLayer(p.x - layer->position().x, p.y - layer->position().y);
    // A right click or Shift defines the source. The destroy listener is re-registered only for a
    // new window or layer, so clicking the same layer again adds no second listener.
    if (button == 1 || (shift & shiftHeld)) {
        if (frame != sourceWindow_ || layer != sourceLayer_) {
            stopWatchingSource();
            layer->addDestroyListener(new SourceListener(this, &CloneToolMode::forgetSource));
            sourceWindow_ = frame;
            sourceLayer_ = layer;
        }
        sourcePoint_ = inLayer;
        // The offset is fixed only at the next stroke's start, not here.
        offsetPending_ = true;
    } else if (button == 0 && sourceWindow_) {
        if (offsetPending_) {
            offsetPending_ = false;
            // Example: source point (30,20) and stroke start (80,20) give offset (-50,0). Later
            // strokes reuse it until a new source is set.
            offset_ = GPoint(sourcePoint_.x - inLayer.x, sourcePoint_.y - inLayer.y);
        }
        if (auto* source = dynamic_cast<TPicFrame*>(sourceWindow_))
            source->AddOverlayObject(&marker_);
        updateMarker(frame, inLayer);
        cloning_ = true;
    }
    // A left press always reaches the base. Without a source, or on a Shift-click, cloning_ stays
    // false, and canStart blocks the stroke.
    if (button == 0)
        PaintToolMode::mouseDown(frame, w, p, shift, button);
}

void CloneToolMode::mouseMove(PictureWindow* frame, const GPoint& w, const GPoint& p, uint8_t shift)
{
    if (cloning_) {
        // The marker tracks the pointer in the current layer's coordinates, or in picture
        // coordinates when there is no layer.
        PM::Layer* layer = frame && frame->picture() ? frame->picture()->currentLayer() : nullptr;
        const GPoint pos = layer ? layer->position() : GPoint();
        updateMarker(frame, GPoint(p.x - pos.x, p.y - pos.y));
    }
    PaintToolMode::mouseMove(frame, w, p, shift);
}

void CloneToolMode::mouseUp(PictureWindow* frame, const GPoint& w, const GPoint& p, uint8_t shift, int button)
{
    if (cloning_) {
        // Every release takes the marker down, so it shows only during a stroke.
        cloning_ = false;
        if (auto* source = dynamic_cast<TPicFrame*>(sourceWindow_))
            source->RemoveOverlayObject(&marker_);
        marker_.setVisible(false);
        if (frame != sourceWindow_)
            flush(sourceWindow_);
    }
    if (button == 0)
        PaintToolMode::mouseUp(frame, w, p, shift, button);
}
