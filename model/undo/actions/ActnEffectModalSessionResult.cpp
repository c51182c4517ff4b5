// The undo step an applied effect session leaves.
#include "model/undo/actions/ActnEffectModalSessionResult.h"
#include "model/undo/actions/ActnChangeLayerSettings.h"

#include "model/picture/Effect.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "model/undo/ModalSession.h"
#include "model/undo/UndoStreams.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GStream.h"
#include "libs/GCL/GStringTable.h"

#include <memory>

namespace {

// Switching the paint mode re-renders the whole paint area but paints nothing itself, so a
// painted session leaves those steps out of the area it records.
ClipRect unionOfTargets(const PM::ModalSession* session, OperationTarget target, bool skipPaintModeChanges = false)
{
    // Starts empty, so a missing session, or a session whose actions never touch the target, gives
    // an empty rectangle that the save and restore methods then skip.
    ClipRect r;
    if (!session)
        return r;
    for (PictureAction* a : const_cast<PM::ModalSession*>(session)->undoList()) {
        if (skipPaintModeChanges && dynamic_cast<ActnChangeFxPaintMode*>(a))
            continue;
        const OperationTargetRects rects = a->operationTargetRects();
        const auto it = rects.find(target);
        if (it != rects.end())
            r.unite(it->second);
    }
    return r;
}

} // namespace

ActnEffectModalSessionResult::ActnEffectModalSessionResult(PM::Picture* picture, int layerIndex,
                                                           PM::ModalSession* session, GStream* sessionStream)
    : BackupPictureAction(picture), layerIndex_(layerIndex), session_(session), sessionStream_(sessionStream)
{
    PM::Layer* layer = picture ? picture->layer(layerIndex) : nullptr;
    if (layer && layer->effect())
        name_ = layer->effect()->displayName() + "(" + LoadRStrG(49420) + ")";
    // The selection rectangle is fixed before the layer check, so it is still recorded when the
    // layer index finds no layer.
    selectionRect_ = unionOfTargets(session, TargetSelection);
    if (!layer)
        return;
    if (layer->fxPaintMode())
        layerRect_ = unionOfTargets(session, TargetLayer, true);
    else if (layerIndex != 0)
        layerRect_ = layer->rect();
    else if (picture->selection() && !picture->selection()->isEmpty())
        layerRect_ = picture->selection()->bounds();
    else
        layerRect_ = layer->rect();
}

bool ActnEffectModalSessionResult::writeHeader(GStream& stream) const
{
    // Both saved states begin with these two rectangles, so restoreState can read the same header
    // from either backup before it knows which state it holds.
    return writeClipRect(stream, layerRect_) && writeClipRect(stream, selectionRect_);
}

bool ActnEffectModalSessionResult::saveInitialState(GStream& stream)
{
    if (!picture_ || !writeHeader(stream))
        return false;
    // The layer rows differ from saveCurrentState's only in the last argument, 1 here and 0 there.
    if (!layerRect_.isEmpty() && !picture_->writeLayerRect(stream, layerIndex_, layerRect_, 1))
        return false;
    // With an empty selection rectangle nothing follows the layer rows, and restoreState reads no
    // mask.
    if (selectionRect_.isEmpty())
        return true;
    // The stream holds the selection from before the session and may already have been read, so it
    // is rewound before the Selection is built from it.
    if (!sessionStream_ || !sessionStream_->seek(0, 0))
        return false;
    try {
        bool ok = false;
        Selection before(*sessionStream_, ok);
        // The mask must have the picture selection's size, because restoreState checks
        // selectionRect against that selection's width and height.
        if (!ok || before.size() != picture_->selection()->size())
            return false;
        // The same layout restoreState reads back: the selection bounds, then the mask rows of
        // selectionRect.
        return writeClipRect(stream, before.bounds()) && writeMaskRect(stream, before, selectionRect_);
    } catch (const GExNoMemory&) {
        return false;
    }
}

bool ActnEffectModalSessionResult::saveCurrentState(GStream& stream)
{
    if (!picture_ || !writeHeader(stream))
        return false;
    if (!layerRect_.isEmpty() && !picture_->writeLayerRect(stream, layerIndex_, layerRect_, 0))
        return false;
    return selectionRect_.isEmpty() || picture_->writeSelectionRect(stream, selectionRect_, false);
}

bool ActnEffectModalSessionResult::restoreState(GStream& stream)
{
    PM::Layer* layer = picture_ ? picture_->layer(layerIndex_) : nullptr;
    if (!layer)
        return false;
    ClipRect layerRect, selectionRect, bounds;
    if (!readClipRect(stream, layerRect) || !readClipRect(stream, selectionRect))
        return false;
    // The rectangle is moved into layer coordinates, e.g. a layer at (100,50) with layerRect
    // (120,60,220,160) gives (20,10,120,110), which must fit in the layer's width and height.
    const ClipRect local = layerRect.offset(-layer->position().x, -layer->position().y);
    Selection* selection = picture_->selection();
    if ((!layerRect.isEmpty() &&
         (local.left < 0 || local.top < 0 || local.right > layer->width() || local.bottom > layer->height())) ||
        (!selectionRect.isEmpty() && (selectionRect.left < 0 || selectionRect.top < 0 ||
                                      selectionRect.right > selection->width() ||
                                      selectionRect.bottom > selection->height())))
        return false;
    // The layer's rows are checked where they lie and read into the layer only once the selection
    // has arrived too: a damaged backup changes nothing, and no copy of the layer is held.
    const int32_t pixelsAt = stream.tell();
    // A negative position means tell failed; skipMapRows checks the layer rows and leaves the
    // stream after them without touching the layer.
    if (pixelsAt < 0 || (!layerRect.isEmpty() && !skipMapRows(stream, local.width(), local.height())))
        return false;
    try {
        std::unique_ptr<PixChannel> mask;
        if (!selectionRect.isEmpty()) {
            // The mask is read into its own channel at the origin, so the picture's selection
            // stays unchanged until the layer rows are also known to be whole.
            mask = std::make_unique<PixChannel>(GSize(selectionRect.width(), selectionRect.height()));
            if (!readClipRect(stream, bounds) ||
                !readMaskRect(stream, *mask, ClipRect(0, 0, selectionRect.width(), selectionRect.height())))
                return false;
        }
        // Everything arrived: now the picture changes.
        if (!layerRect.isEmpty()) {
            // The end is remembered so that after going back to read the pixels the stream is left
            // after the selection rows.
            const int32_t end = stream.tell();
            if (!stream.seek(pixelsAt, 0) || !readCheckedMapRect(stream, *layer->pixMap(false), local) ||
                !stream.seek(end, 0))
                return false;
        }
        if (mask) {
            // The read mask goes to selectionRect's top-left corner, and updateBounds then
            // recomputes the bounds from the changed pixels.
            selection->copyRect(*mask, GRect(0, 0, selectionRect.width(), selectionRect.height()),
                                GPoint(selectionRect.left, selectionRect.top));
            selection->updateBounds();
        }
    } catch (const GExNoMemory&) {
        return false;
    }
    // The rectangles from the backup replace the members, so operationTargetRects and
    // layersChanges describe the state just restored.
    layerRect_ = layerRect;
    selectionRect_ = selectionRect;
    return true;
}

OperationTargetRects ActnEffectModalSessionResult::operationTargetRects() const
{
    OperationTargetRects rects;
    // Only TargetPicture is reported, with the union of both rectangles, e.g. layer (0,0,10,10)
    // and selection (5,5,20,20) give (0,0,20,20).
    ClipRect r = layerRect_;
    r.unite(selectionRect_);
    rects[TargetPicture] = r;
    return rects;
}

LayersChanges ActnEffectModalSessionResult::layersChanges() const
{
    LayersChanges changes;
    // Marking the pixels changed makes ActnBackupDeformationBase count this layer when it wraps
    // this action.
    changes[layerIndex_] = LayerChanges{layerRect_, true};
    return changes;
}
