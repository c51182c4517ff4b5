// Half turn of the whole picture, its own inverse.
#include "model/undo/ops/PicOpRotatePicture180.h"

#include "model/picture/Picture.h"

ClipRect PicOpRotatePicture180::affectedRect() const
{
    return picture_ ? picture_->rect() : ClipRect();
}

bool PicOpRotatePicture180::apply(bool)
{
    return picture_ && picture_->rotate180NoUndo();
}
