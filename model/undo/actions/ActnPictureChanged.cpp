// A passing notice that the picture changed outside any recorded action.
#include "model/undo/actions/ActnPictureChanged.h"

#include "model/picture/Picture.h"

OperationTargetRects ActnPictureChanged::operationTargetRects() const
{
    OperationTargetRects rects;
    rects[TargetPicture] = picture_ ? picture_->rect() : ClipRect();
    return rects;
}
