// Scaling the whole picture, undone from a backup of the whole picture.
#pragma once
#include "model/undo/PicOp.h"

#include "libs/GCL/GSize.h"

class PicOpScalePicture : public BackupAllPicOp {
public:
    // flag: the resampling quality handed to the picture's scaling.
    PicOpScalePicture(PM::Picture* picture, GSize size, uint8_t flag) : BackupAllPicOp(picture), size_(size), flag_(flag) {}
    bool execute() override;

private:
    GSize size_;
    uint8_t flag_;
};
