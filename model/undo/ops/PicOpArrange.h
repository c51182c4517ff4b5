// Where objects lie: their order in the stack, their place and their deformation, switched
// forward and back by computation.
#pragma once
#include "model/undo/PicOp.h"

#include "model/pixels/LayerDeformation.h"

#include "libs/GCL/GPoint.h"

// Moves the layer at from to position to; undone by the opposite move.
class PicOpChangeLayerOrder : public CalcReversePicOp {
public:
    PicOpChangeLayerOrder(PM::Picture* picture, int from, int to) : CalcReversePicOp(picture), from_(from), to_(to) {}
    OperationTarget targetKind() const override { return TargetPicture; }
    // The moved object's rectangle.
    ClipRect affectedRect() const override;
    bool apply(bool reverse) override;

private:
    int from_;
    int to_;
};

// Sets an object's top-left corner; the background never moves.
class PicOpMoveObject : public CalcReversePicOp {
public:
    PicOpMoveObject(PM::Picture* picture, int layerIndex, bool notify, GPoint before, GPoint after)
        : CalcReversePicOp(picture), layerIndex_(layerIndex), notify_(notify), before_(before), after_(after)
    {
    }
    OperationTarget targetKind() const override { return TargetLayer; }
    int layerIndex() const override { return layerIndex_; }
    // The object's size placed at both corners.
    ClipRect affectedRect() const override;
    bool apply(bool reverse) override;

private:
    int layerIndex_;
    bool notify_;
    GPoint before_;
    GPoint after_;
};

// Switches the deformation a layer records, without rendering it.
class PicOpChangeLayerDeformation : public CalcReverseLayerPicOp {
public:
    PicOpChangeLayerDeformation(PM::Picture* picture, int layerIndex, const LayerDeformation& before,
                                const LayerDeformation& after)
        : CalcReverseLayerPicOp(picture, layerIndex), before_(before), after_(after)
    {
    }
    ClipRect targetRect() const override { return ClipRect(); }
    bool apply(bool reverse) override;

private:
    LayerDeformation before_;
    LayerDeformation after_;
};

// The object renders its pixels through the deformation (nearest pixel with fast, else bilinear).
// Its undeformed pixels stay as they are, so the step reports no pixel change of its own: that
// would drop the base that the deformation renders from.
class PicOpObjectDeformation : public CalcReverseLayerPicOp {
public:
    PicOpObjectDeformation(PM::Picture* picture, int layerIndex, bool fast, const LayerDeformation& before,
                           const LayerDeformation& after)
        : CalcReverseLayerPicOp(picture, layerIndex), fast_(fast), before_(before), after_(after)
    {
    }
    ClipRect targetRect() const override;
    bool apply(bool reverse) override;

private:
    bool fast_;
    // Whether the object had undeformed pixels of its own before the first run: an undone first
    // deformation gives them up again, as they were.
    int hadBase_ = -1;
    LayerDeformation before_;
    LayerDeformation after_;
};
