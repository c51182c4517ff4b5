// Cropping the whole picture, undone from a backup of the whole picture.
#include "model/PicOpCropPicture.h"

#include "model/Picture.h"

bool PicOpCropPicture::execute()
{
    return picture_ && picture_->cropNoUndo(rect_);
}
