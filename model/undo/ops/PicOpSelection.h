// Changes of the selection, undone from a backup of its bounds and of the mask bytes they touch.
#pragma once
#include "model/undo/PicOp.h"

#include "model/picture/MagicWandParams.h"
#include "model/picture/Picture.h"

#include "libs/GCL/GFileName.h"
#include "libs/GCL/GPolygon.h"

#include <cstdint>

namespace PM {
class StrokeBrush;
}

// Operations whose backup covers the whole picture.
class WholeSelectionPicOp : public BackupSelectionPicOp {
public:
    using BackupSelectionPicOp::BackupSelectionPicOp;
    ClipRect targetRect() const override;
};

class PicOpAllSelection : public WholeSelectionPicOp {
public:
    using WholeSelectionPicOp::WholeSelectionPicOp;
    bool execute() override;
};

class PicOpClearSelection : public WholeSelectionPicOp {
public:
    using WholeSelectionPicOp::WholeSelectionPicOp;
    bool execute() override;
};

class PicOpInvertSelection : public WholeSelectionPicOp {
public:
    using WholeSelectionPicOp::WholeSelectionPicOp;
    bool execute() override;
};

// Softens the selection's edge by width pixels.
class PicOpVignetteSelection : public WholeSelectionPicOp {
public:
    PicOpVignetteSelection(PM::Picture* picture, int width) : WholeSelectionPicOp(picture), width_(width) {}
    bool execute() override;

private:
    int width_;
};

// Grows the selection by amount pixels, shrinks it when negative.
class PicOpGrowSelection : public WholeSelectionPicOp {
public:
    PicOpGrowSelection(PM::Picture* picture, int amount) : WholeSelectionPicOp(picture), amount_(amount) {}
    bool execute() override;

private:
    int amount_;
};

// Loads a mask file into the selection through the installed loader.
class PicOpLoadSelection : public WholeSelectionPicOp {
public:
    PicOpLoadSelection(PM::Picture* picture, const GFileName& file) : WholeSelectionPicOp(picture), file_(file) {}
    bool execute() override;

private:
    GFileName file_;
};

// Mode 0 replaces the selection; other modes combine with it. With mode 0 the backup covers the
// picture, otherwise only the rectangle grown by feather + 2, cut to the picture.
class PicOpSelectionRectangle : public BackupSelectionPicOp {
public:
    PicOpSelectionRectangle(PM::Picture* picture, uint8_t mode, const ClipRect& rect, int feather)
        : BackupSelectionPicOp(picture), mode_(mode), rect_(rect), feather_(feather)
    {
    }
    bool execute() override;
    ClipRect targetRect() const override;

protected:
    uint8_t mode_;
    ClipRect rect_;
    int feather_;
};

class PicOpSelectionEllipse : public PicOpSelectionRectangle {
public:
    using PicOpSelectionRectangle::PicOpSelectionRectangle;
    bool execute() override;
};

// The polygon is the caller's and must outlive the operation's first run.
class PicOpSelectionPolygon : public WholeSelectionPicOp {
public:
    PicOpSelectionPolygon(PM::Picture* picture, uint8_t mode, const GPolygon* polygon)
        : WholeSelectionPicOp(picture), mode_(mode), polygon_(polygon)
    {
    }
    bool execute() override;

private:
    uint8_t mode_;
    const GPolygon* polygon_;
};

// The magic wand round the point over the background's pixels.
class PicOpSelectionFloodFill : public WholeSelectionPicOp {
public:
    PicOpSelectionFloodFill(PM::Picture* picture, uint8_t mode, GPoint point, const MagicWandParams& params)
        : WholeSelectionPicOp(picture), mode_(mode), point_(point), params_(params)
    {
    }
    bool execute() override;

private:
    uint8_t mode_;
    GPoint point_;
    MagicWandParams params_;
};

// The selection made from an object's alpha; fails for the background.
class PicOpSelectionFromLayer : public WholeSelectionPicOp {
public:
    PicOpSelectionFromLayer(PM::Picture* picture, int layerIndex) : WholeSelectionPicOp(picture), index_(layerIndex) {}
    bool execute() override;

private:
    int index_;
};

// Records a stroke already painted into the mask while the user painted: the first backup comes
// from the saved selection, and the stroke's area joins the selection's bounds. A stroke that
// replaced the selection (cleared it at its start) backs up the saved selection's bounds too, so
// that undo brings the whole old selection back.
class PicOpPaintSelection : public BackupSelectionPicOp {
public:
    // The points and the brush are the caller's.
    PicOpPaintSelection(PM::Picture* picture, const BrushStroke* points, PM::StrokeBrush* brush, bool replaced = false);
    bool execute() override;
    ClipRect targetRect() const override { return target_; }
    bool usesAlternateTarget() const override;

private:
    ClipRect target_;
};
