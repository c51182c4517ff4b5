// The undo steps of the selection.
#pragma once
#include "model/undo/actions/OneOpActions.h"
#include "model/undo/ops/PicOpSelection.h"

#include "libs/GCL/GFileName.h"
#include "libs/GCL/GPolygon.h"

#include <cstdint>

class ActnAllSelection : public OneOpPictureAction<PicOpAllSelection, 50347> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

class ActnClearSelection : public OneOpPictureAction<PicOpClearSelection, 49261> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

class ActnInvertSelection : public OneOpPictureAction<PicOpInvertSelection, 49262> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, width)
class ActnVignetteSelection : public OneOpPictureAction<PicOpVignetteSelection, 50159, int> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, amount): "Grow Selection" for 1 or more, "Reduce selection" below.
class ActnGrowSelection : public OneOpPictureAction<PicOpGrowSelection, 49263, int> {
public:
    ActnGrowSelection(PM::Picture* picture, int amount) : OneOpPictureAction(picture, amount), amount_(amount) {}
    GString name() const override { return LoadRStrG(amount_ >= 1 ? 49263 : 49264); }

private:
    int amount_;
};

// (picture, file name)
class ActnLoadSelection : public OneOpPictureAction<PicOpLoadSelection, 49730, GFileName> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, mode, rectangle, feather)
class ActnSelectionRectangle : public OneOpPictureAction<PicOpSelectionRectangle, 49940, uint8_t, ClipRect, int> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

class ActnSelectionEllipse : public OneOpPictureAction<PicOpSelectionEllipse, 49971, uint8_t, ClipRect, int> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, mode, outline): the outline is the caller's and must outlive the first run.
class ActnSelectionPolygon : public OneOpPictureAction<PicOpSelectionPolygon, 49669, uint8_t, const GPolygon*> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, mode, point, tolerances)
class ActnSelectionFloodFill
    : public OneOpPictureAction<PicOpSelectionFloodFill, 50201, uint8_t, GPoint, MagicWandParams> {
public:
    using OneOpPictureAction::OneOpPictureAction;
};

// (picture, object index)
class ActnSelectionFromLayer : public OneOpLayerAction<PicOpSelectionFromLayer, 49724> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

// (picture, layer index, stroke points, brush, replaced): keeps its own copy of the points; the
// brush is the caller's. replaced: the stroke cleared the selection when it started.
class ActnSelectionPaint : public LayerAction {
public:
    ActnSelectionPaint(PM::Picture* picture, int layerIndex, const BrushStroke& points, PM::StrokeBrush* brush,
                       bool replaced)
        : LayerAction(picture, layerIndex), points_(points), brush_(brush), replaced_(replaced)
    {
    }
    GString name() const override { return LoadRStrG(49733); }
    bool buildOps() override
    {
        return addOp(new (std::nothrow) PicOpPaintSelection(picture_, &points_, brush_, replaced_));
    }

private:
    BrushStroke points_;
    PM::StrokeBrush* brush_;
    bool replaced_;
};
