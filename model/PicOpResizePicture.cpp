// Changing the canvas size of the whole picture, undone from a backup of the whole picture.
#include "model/PicOpResizePicture.h"

#include "model/Picture.h"

bool PicOpResizePicture::execute()
{
    return picture_ && picture_->resizeCanvasNoUndo(size_, anchor_, fill_);
}
