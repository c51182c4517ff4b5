// Cropping the whole picture, undone from a backup of the whole picture.
#include "model/undo/ops/PicOpCropPicture.h"

#include "model/picture/Picture.h"

bool PicOpCropPicture::execute()
{
    return picture_ && picture_->cropNoUndo(rect_);
}
