// The undo step a paint session leaves: the painted rectangle of one layer before and after.
#include "model/undo/actions/ActnPaintModalSessionResult.h"

#include "model/picture/Picture.h"

bool ActnPaintModalSessionResult::saveInitialState(GStream& stream)
{
    // The same layer and rectangle as saveCurrentState; only the last flag differs, 1 here and 0
    // there.
    return picture_ && picture_->writeLayerRect(stream, layerIndex_, rect_, 1);
}

bool ActnPaintModalSessionResult::saveCurrentState(GStream& stream)
{
    return picture_ && picture_->writeLayerRect(stream, layerIndex_, rect_, 0);
}

bool ActnPaintModalSessionResult::restoreState(GStream& stream)
{
    return picture_ && picture_->readLayerRect(stream, layerIndex_, rect_);
}

OperationTargetRects ActnPaintModalSessionResult::operationTargetRects() const
{
    OperationTargetRects rects;
    rects[TargetLayer] = rect_;
    return rects;
}

LayersChanges ActnPaintModalSessionResult::layersChanges() const
{
    LayersChanges changes;
    // Only the painted layer is reported, with the session's rectangle in picture coordinates and
    // the flag set to true.
    changes[layerIndex_] = LayerChanges{rect_, true};
    return changes;
}
