// Quarter turn of the whole picture, undone by the opposite turn.
#include "model/undo/ops/PicOpRotatePicture90.h"

#include "model/picture/Picture.h"

ClipRect PicOpRotatePicture90::affectedRect() const
{
    return picture_ ? picture_->rect() : ClipRect();
}

bool PicOpRotatePicture90::apply(bool reverse)
{
    if (!picture_)
        return false;
    return reverse == left_ ? picture_->rotate270NoUndo() : picture_->rotate90NoUndo();
}
