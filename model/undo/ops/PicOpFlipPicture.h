// Mirroring the whole picture, its own inverse.
#pragma once
#include "model/undo/PicOp.h"

class PicOpFlipPicture : public CalcReversePicOp {
public:
    // horizontal: mirror left-right; else top-bottom.
    PicOpFlipPicture(PM::Picture* picture, bool horizontal) : CalcReversePicOp(picture), horizontal_(horizontal) {}
    OperationTarget targetKind() const override { return TargetPicture; }
    ClipRect affectedRect() const override;
    bool apply(bool reverse) override;

private:
    bool horizontal_;
};
