// Scaling the whole picture, undone from a backup of the whole picture.
#include "model/undo/ops/PicOpScalePicture.h"

#include "model/picture/Picture.h"

bool PicOpScalePicture::execute()
{
    return picture_ && picture_->scaleNoUndo(size_, flag_);
}
