// The undo steps that change one layer's pixels or place.
#pragma once
#include "model/undo/actions/OneOpActions.h"
#include "model/undo/ops/PicOpArrange.h"
#include "model/undo/ops/PicOpLayerContent.h"

#include "model/pixels/LayerDeformation.h"

#include "libs/GCL/GPoint.h"

#include <cstdint>

// (picture, layer index, active, point in the layer, tolerances, blend mode, transparency)
class ActnFloodFill : public LayerAction {
public:
    ActnFloodFill(PM::Picture* picture, int layerIndex, bool active, GPoint point, const MagicWandParams& params,
                  uint8_t blendMode, int transparency)
        : LayerAction(picture, layerIndex), active_(active), point_(point), params_(params), blendMode_(blendMode),
          transparency_(transparency)
    {
    }
    GString name() const override { return LoadRStrG(50353); }
    bool buildOps() override
    {
        return addOp(new (std::nothrow)
                         PicOpFloodFill(picture_, active_, layerIndex_, point_, params_, blendMode_, transparency_));
    }

private:
    bool active_;
    GPoint point_;
    MagicWandParams params_;
    uint8_t blendMode_;
    int transparency_;
};

// (picture, layer index, rectangle in the layer)
class ActnAutoContrast : public OneOpLayerAction<PicOpAutoContrast, 50294, ClipRect> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

class ActnAutoColor : public OneOpLayerAction<PicOpAutoColor, 50295, ClipRect> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

// (picture, layer index, rectangle, plug-in index): named "<plug-in> (Plug-in filter)".
class ActnApplyPSPlugin : public OneOpLayerAction<PicOpApplyPSPlugin, 49904, ClipRect, int> {
public:
    ActnApplyPSPlugin(PM::Picture* picture, int layerIndex, const ClipRect& rect, int pluginIndex)
        : OneOpLayerAction(picture, layerIndex, rect, pluginIndex), pluginIndex_(pluginIndex)
    {
    }
    GString name() const override;

private:
    int pluginIndex_;
};

// (picture, layer index, warp form)
class ActnWarp : public OneOpLayerAction<PicOpWarp, 49508, TWarpForm*> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

// (picture, layer index, effect id, in session, points A and B, gradient, blend mode, transparency)
class ActnFillGradient : public OneOpLayerAction<PicOpFillGradient, 49752, uint8_t, bool, GPoint, GPoint,
                                                 PM::GradientFillSettings, uint8_t, int> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

// (picture, object index, width)
class ActnVignetteObject : public OneOpLayerAction<PicOpVignetteObject, 50160, int> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

// The vignette grown evenly round the object: it moves up and left by the margin first.
class ActnVignetteObjectCentered : public LayerAction {
public:
    ActnVignetteObjectCentered(PM::Picture* picture, int layerIndex, int width)
        : LayerAction(picture, layerIndex), width_(width)
    {
    }
    GString name() const override { return LoadRStrG(50160); }
    bool buildOps() override;

private:
    int width_;
};

// (picture, object index, target position)
class ActnChangeLayerOrder : public OneOpLayerAction<PicOpChangeLayerOrder, 49847, int> {
public:
    using OneOpLayerAction::OneOpLayerAction;
};

// An object's new deformation recorded, then its corner moved to the new bounding box.
class ActnMoveObject : public LayerAction {
public:
    ActnMoveObject(PM::Picture* picture, int layerIndex, const LayerDeformation& before, const LayerDeformation& after)
        : LayerAction(picture, layerIndex), before_(before), after_(after)
    {
    }
    GString name() const override { return LoadRStrG(49844); }
    bool buildOps() override;

protected:
    LayerDeformation before_;
    LayerDeformation after_;
};

// As a move, then the object's pixels rendered through the new deformation; named by the caller.
class ActnObjectDeformation : public ActnMoveObject {
public:
    ActnObjectDeformation(PM::Picture* picture, int layerIndex, const GString& name, const LayerDeformation& before,
                          const LayerDeformation& after)
        : ActnMoveObject(picture, layerIndex, before, after), name_(name)
    {
    }
    GString name() const override { return name_; }
    bool buildOps() override;

private:
    GString name_;
};
