// Changing the canvas size of the whole picture, undone from a backup of the whole picture.
#include "model/undo/ops/PicOpResizePicture.h"

#include "model/picture/Picture.h"

bool PicOpResizePicture::execute()
{
    return picture_ && picture_->resizeCanvasNoUndo(size_, anchor_, fill_);
}
