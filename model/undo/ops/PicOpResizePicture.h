// Changing the canvas size of the whole picture, undone from a backup of the whole picture.
#pragma once
#include "model/undo/PicOp.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GSize.h"

class PicOpResizePicture : public BackupAllPicOp {
public:
    PicOpResizePicture(PM::Picture* picture, GSize size, uint8_t anchor, const GColor& fill)
        : BackupAllPicOp(picture), size_(size), anchor_(anchor), fill_(fill) {}
    bool execute() override;

private:
    GSize size_;
    uint8_t anchor_;
    GColor fill_;
};
