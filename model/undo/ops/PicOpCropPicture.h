// Cropping the whole picture, undone from a backup of the whole picture.
#pragma once
#include "model/undo/PicOp.h"

class PicOpCropPicture : public BackupAllPicOp {
public:
    PicOpCropPicture(PM::Picture* picture, const ClipRect& rect) : BackupAllPicOp(picture), rect_(rect) {}
    bool execute() override;

private:
    ClipRect rect_;
};
