// Turning the whole picture by any angle, undone from a backup of the whole picture.
#pragma once
#include "model/undo/PicOp.h"

class PicOpRotatePicture : public BackupAllPicOp {
public:
    // crop: keep the largest centred rectangle of the picture's proportions; quality is handed
    // through to the picture's rotation; angle in radians.
    PicOpRotatePicture(PM::Picture* picture, uint8_t crop, uint8_t quality, double angle)
        : BackupAllPicOp(picture), crop_(crop), quality_(quality), angle_(angle) {}
    bool execute() override;

private:
    uint8_t crop_;
    uint8_t quality_;
    double angle_;
};
