// Mirroring the whole picture, its own inverse.
#include "model/undo/ops/PicOpFlipPicture.h"

#include "model/picture/Picture.h"

ClipRect PicOpFlipPicture::affectedRect() const
{
    return picture_ ? picture_->rect() : ClipRect();
}

bool PicOpFlipPicture::apply(bool)
{
    // The reverse flag is ignored because flipping twice along the same axis restores the picture,
    // so undo repeats the flip.
    if (!picture_)
        return false;
    return horizontal_ ? picture_->flipHorizontalNoUndo() : picture_->flipVerticalNoUndo();
}
