// Turning the whole picture by any angle, undone from a backup of the whole picture.
#include "model/undo/ops/PicOpRotatePicture.h"

#include "model/picture/Picture.h"

bool PicOpRotatePicture::execute()
{
    return picture_ && picture_->rotateNoUndo(crop_ != 0, quality_, angle_);
}
