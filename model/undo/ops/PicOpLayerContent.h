// Changes of one layer's pixels, undone from a backup of the rectangle they touch.
#pragma once
#include "model/undo/PicOp.h"

#include "model/picture/Layer.h"
#include "model/picture/MagicWandParams.h"

#include "libs/GCL/GColor.h"
#include "libs/GCL/GPoint.h"

#include <cstdint>

class TWarpForm;

// A layer operation on a fixed rectangle (layer coordinates) that changes colours and alpha.
class RectLayerPicOp : public BackupLayerPicOp {
public:
    RectLayerPicOp(PM::Picture* picture, int layerIndex, const ClipRect& rect)
        : BackupLayerPicOp(picture, layerIndex), rect_(rect)
    {
    }
    ClipRect targetRect() const override { return rect_; }
    bool changesPixels() const override { return true; }
    bool changesAlpha() const override { return true; }

protected:
    ClipRect rect_;
};

// Automatic contrast of the layer's displayed pixels.
class PicOpAutoContrast : public RectLayerPicOp {
public:
    using RectLayerPicOp::RectLayerPicOp;
    bool changesAlpha() const override { return false; }
    bool execute() override;
};

// Automatic colour correction of the layer's displayed pixels.
class PicOpAutoColor : public RectLayerPicOp {
public:
    using RectLayerPicOp::RectLayerPicOp;
    bool changesAlpha() const override { return false; }
    bool execute() override;
};

// Runs a filter plug-in on the layer through the effect service's plug-in host.
class PicOpApplyPSPlugin : public RectLayerPicOp {
public:
    PicOpApplyPSPlugin(PM::Picture* picture, int layerIndex, const ClipRect& rect, int pluginIndex)
        : RectLayerPicOp(picture, layerIndex, rect), pluginIndex_(pluginIndex)
    {
    }
    bool execute() override;

private:
    int pluginIndex_;
};

// Fills the rectangle with the colour through the paint effect. False when the layer or the
// paint effect is missing, so that nothing is filed for a fill that did not happen.
class PicOpFillLayer : public RectLayerPicOp {
public:
    PicOpFillLayer(PM::Picture* picture, int layerIndex, const ClipRect& rect, const GColor& colour)
        : RectLayerPicOp(picture, layerIndex, rect), colour_(colour)
    {
    }
    bool execute() override;

private:
    GColor colour_;
};

// The mesh warp form applies its warp to the layer at full size; false while no form has
// installed the warp.
class PicOpWarp : public BackupLayerPicOp {
public:
    PicOpWarp(PM::Picture* picture, int layerIndex, TWarpForm* form) : BackupLayerPicOp(picture, layerIndex), form_(form) {}
    ClipRect targetRect() const override;
    bool changesPixels() const override { return true; }
    bool changesAlpha() const override { return true; }
    bool execute() override;

private:
    TWarpForm* form_;
};

// Blends the source layer into this one at the source's place with its blend mode and transparency.
class PicOpMergeLayer : public BackupLayerPicOp {
public:
    PicOpMergeLayer(PM::Picture* picture, int layerIndex, int sourceIndex);
    ClipRect targetRect() const override { return target_; }
    bool changesPixels() const override { return true; }
    bool changesAlpha() const override { return true; }
    bool execute() override;

private:
    int sourceIndex_;
    ClipRect target_;
};

// Grows an object by b = width * 3 / 4 on every side and softens its edge.
class PicOpVignetteObject : public BackupLayerPicOp {
public:
    PicOpVignetteObject(PM::Picture* picture, int layerIndex, int width);
    ClipRect targetRect() const override { return target_; }
    bool changesSize() const override { return true; }
    bool changesPixels() const override { return true; }
    bool changesAlpha() const override { return true; }
    bool execute() override;

private:
    int width_;
    ClipRect target_;
};

// A gradient fill of the layer through an effect: inside a running effect session into the
// attached effect's paint mask, otherwise through an effect attached for the fill and taken off again.
class PicOpFillGradient : public EffectSessionBackupLayerPicOp {
public:
    // a and b are picture points.
    PicOpFillGradient(PM::Picture* picture, int layerIndex, uint8_t effectId, bool inSession, GPoint a, GPoint b,
                      const PM::GradientFillSettings& gradient, uint8_t mixOp, int transparency);
    ClipRect targetRect() const override { return target_; }
    bool execute() override;

private:
    GPoint a_;
    GPoint b_;
    PM::GradientFillSettings gradient_;
    uint8_t mixOp_;
    int transparency_;
    ClipRect target_;
};

// The flood fill round a point (layer coordinates) through the paint effect; the whole picture is
// backed up since a fill on the background with a selection reaches all of it.
class PicOpFloodFill : public BackupAllPicOp {
public:
    PicOpFloodFill(PM::Picture* picture, bool active, int layerIndex, GPoint point, const MagicWandParams& params,
                   uint8_t blendMode, int transparency)
        : BackupAllPicOp(picture), active_(active), layerIndex_(layerIndex), point_(point), params_(params),
          blendMode_(blendMode), transparency_(transparency)
    {
    }
    bool changesSize() const override { return false; }
    bool execute() override;

private:
    bool active_;
    int layerIndex_;
    GPoint point_;
    MagicWandParams params_;
    uint8_t blendMode_;
    int transparency_;
};
