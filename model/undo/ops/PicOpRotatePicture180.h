// Half turn of the whole picture, its own inverse.
#pragma once
#include "model/undo/PicOp.h"

class PicOpRotatePicture180 : public CalcReversePicOp {
public:
    explicit PicOpRotatePicture180(PM::Picture* picture) : CalcReversePicOp(picture) {}
    OperationTarget targetKind() const override { return TargetPicture; }
    ClipRect affectedRect() const override;
    bool apply(bool reverse) override;
};
