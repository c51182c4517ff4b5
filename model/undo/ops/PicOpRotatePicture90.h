// Quarter turn of the whole picture, undone by the opposite turn.
#pragma once
#include "model/undo/PicOp.h"

class PicOpRotatePicture90 : public CalcReversePicOp {
public:
    // left: the operation turns counter-clockwise and its inverse clockwise; else the other way.
    PicOpRotatePicture90(PM::Picture* picture, bool left) : CalcReversePicOp(picture), left_(left) {}
    OperationTarget targetKind() const override { return TargetPicture; }
    ClipRect affectedRect() const override;
    bool changesSize() const override { return true; }
    bool apply(bool reverse) override;

private:
    bool left_;
};
