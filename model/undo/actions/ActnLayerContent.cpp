// The undo steps that change one layer's pixels or place.
#include "model/undo/actions/ActnLayerContent.h"

#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"

GString ActnApplyPSPlugin::name() const
{
    PM::EffectHooks* hooks = PM::effectHooks();
    // Without effect hooks the plug-in part is empty, and the name begins with " (".
    const GString plugin = hooks ? hooks->pluginMenuName(pluginIndex_) : GString();
    return plugin + " (" + LoadRStrG(49904) + ")";
}

bool ActnVignetteObjectCentered::buildOps()
{
    PM::Layer* l = picture_->object(layerIndex_);
    if (!l)
        return false;
    // Moving up and left by the margin centres the grown vignette, e.g. an object at (40,30) with
    // margin 5 moves to (35,25).
    const int b = PM::Object::vignetteMargin(width_);
    const GPoint at = l->position();
    return addOp(new (std::nothrow) PicOpMoveObject(picture_, layerIndex_, true, at, GPoint(at.x - b, at.y - b))) &&
           addAction(new (std::nothrow) ActnVignetteObject(picture_, layerIndex_, width_));
}

bool ActnMoveObject::buildOps()
{
    const GRect from = before_.boundingRect();
    const GRect to = after_.boundingRect();
    return addOp(new (std::nothrow) PicOpChangeLayerDeformation(picture_, layerIndex_, before_, after_)) &&
           addOp(new (std::nothrow) PicOpMoveObject(picture_, layerIndex_, false, GPoint(from.left, from.top),
                                                    GPoint(to.left, to.top)));
}

bool ActnObjectDeformation::buildOps()
{
    // The pixel rendering op comes after both move ops, so it follows the new deformation and
    // position.
    return ActnMoveObject::buildOps() &&
           addOp(new (std::nothrow) PicOpObjectDeformation(picture_, layerIndex_, false, before_, after_));
}
