// The picture's editing commands: each makes one undo action and hands it to addAction.
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/picture/MagicWandParams.h"
#include "model/pixels/LayerDeformation.h"
#include "model/text/TextObject.h"
#include "model/undo/actions/ActnChangeLayerSettings.h"
#include "model/undo/actions/ActnLayerContent.h"
#include "model/undo/actions/ActnLayerList.h"
#include "model/undo/actions/ActnPictureGeometry.h"
#include "model/undo/actions/ActnSelection.h"
#include "model/undo/actions/ActnTextAndCentre.h"
#include "model/undo/ops/PicOpArrange.h"
#include "model/undo/ops/PicOpSelection.h"

#include "libs/GCL/GStringTable.h"

#include <algorithm>
#include <cmath>

#include <new>
#include <utility>

namespace PM {

namespace {

// An action that cannot be had reaches addAction as null, which answers false.
template <class A, class... Args>
bool record(Picture* picture, Args&&... args)
{
    // Arguments are forwarded unchanged after the picture, so each wrapper below names only the
    // action type and its own parameters; nothrow new turns a failed allocation into null rather
    // than a thrown std::bad_alloc.
    return picture->addAction(new (std::nothrow) A(picture, std::forward<Args>(args)...));
}

// A copy of the object's deformation turned about the middle of its rectangle.
LayerDeformation turnedAboutMiddle(const Layer& object, double angle)
{
    // The deformation is copied, so the object itself is not changed; callers pass the untouched
    // one as "before" and this copy as "after".
    LayerDeformation d = object.deformation();
    const ClipRect r = object.rect();
    // Half sizes are truncated. Example: left 10, width 5, top 0, height 4 give 10 + trunc(2.5) =
    // 12 and 0 + 2 = 2, so the turn is about (12, 2).
    const P2D centre(r.left + std::trunc(r.width() * 0.5), r.top + std::trunc(r.height() * 0.5));
    d.rotateAbout(angle, centre);
    return d;
}

} // namespace

bool Picture::setObjectMixOp(int index, uint8_t mode)
{
    // The current mix op is read here so the action holds both the old and the new mode; a missing
    // layer returns false and no action is made.
    Layer* l = layer(index);
    return l && record<ActnChangeLayerMixOp>(this, index, l->mixOp(), mode);
}

bool Picture::changeLayerTransparency(int index, int32_t before, int32_t after)
{
    // Unlike setObjectMixOp, the caller supplies the "before" value and the index is not checked
    // here.
    return record<ActnChangeLayerMixTransp>(this, index, before, after);
}

bool Picture::setEffectMixOp(int index, uint8_t mode)
{
    Layer* l = layer(index);
    return l && record<ActnChangeFxMixOp>(this, index, l->fxMixOp(), mode);
}

bool Picture::setEffectTransparency(int index, int32_t before, int32_t after)
{
    return record<ActnChangeFxMixTransp>(this, index, before, after);
}

bool Picture::setEffectPaintMode(int index, bool on)
{
    // Only the new state is passed; the action gets no earlier value from this method.
    return record<ActnChangeFxPaintMode>(this, index, on);
}

bool Picture::addLayer(Layer* layer, bool clampInside, int x, int y, int index)
{
    if (!layer)
        return false;
    if (clampInside) {
        // Example: picture width 100, layer width 30, x = 90 gives min(90, 70) = 70, and x = -5
        // gives 0; y is clamped the same way against the heights.
        x = x < 0 ? 0 : std::min(x, width() - layer->width());
        y = y < 0 ? 0 : std::min(y, height() - layer->height());
    }
    layer->setPosition(GPoint(x, y), true);
    // -1 becomes the count of layers, which places the new layer above every existing one.
    if (index == -1)
        index = layerCount();
    auto* action = new (std::nothrow) ActnAddLayer(this, layer, index, currentLayerIndex());
    // Once the layer is non-null, this method owns it on every path: on allocation failure it is
    // deleted here, otherwise it goes with the action.
    if (!action) {
        delete layer;
        return false;
    }
    // A failed action deletes the layer with itself; the layer is never the caller's again.
    return addAction(action);
}

bool Picture::addShadow(Object* shadow, int index)
{
    if (!shadow)
        return false;
    // Same ownership rule as addLayer, but the index is passed as given, with no mapping of -1.
    auto* action = new (std::nothrow) ActnAddShadow(this, shadow, index);
    if (!action) {
        delete shadow;
        return false;
    }
    return addAction(action);
}

bool Picture::changeTextLayer(TextObject* object, const TextTag* oldText, const TextTag* newText)
{
    const int index = layerIndexOf(object);
    // A result of 0 or below makes no action and returns false.
    return index > 0 && record<ActnChangeTextLayer>(this, index, oldText, newText);
}

bool Picture::deleteObject(Object* object)
{
    return record<ActnRemoveLayer>(this, layerIndexOf(object));
}

bool Picture::cut()
{
    return record<ActnCut>(this);
}

bool Picture::changeLayerOrder(int index, int how)
{
    // how selects the target: 0 moves to the top (layerCount() - 1), 1 to just above the
    // background, 2 one step up, 3 one step down; any other value keeps target equal to index, and
    // an action is still recorded if that index lies in range.
    int target = index;
    switch (how) {
    case 0:
        target = layerCount() - 1;
        break;
    case 1:
        target = 1;
        break;
    case 2:
        target = index + 1;
        break;
    case 3:
        target = index - 1;
        break;
    default:
        break;
    }
    // Example: five layers, index 4 and how 2 give target 5, which is past layerCount() - 1 = 4,
    // so true is returned with nothing recorded.
    if (target < 1 || target > layerCount() - 1)
        return true; // the background never moves and nothing goes past the top
    return record<ActnChangeLayerOrder>(this, index, target);
}

bool Picture::mergeObject(Object* object)
{
    return record<ActnMergeLayer>(this, layerIndexOf(object), 0);
}

bool Picture::mergeAllObjects()
{
    return record<ActnMergeAllLayers>(this);
}

bool Picture::createObjectFromSelection()
{
    return record<ActnCreateObjectFromSelection>(this, currentLayerIndex());
}

bool Picture::createObjectFromBackground()
{
    return record<ActnCreateObjectFromBackground>(this);
}

bool Picture::duplicateObject(int index)
{
    // Index 0 is kept out, so this command only copies objects, never the background.
    return index > 0 && record<ActnCreateObjectFromObject>(this, index);
}

bool Picture::moveObject(int index, const LayerDeformation& before, const LayerDeformation& after)
{
    return record<ActnMoveObject>(this, index, before, after);
}

bool Picture::deformObject(int index, const GString& name, const LayerDeformation& before,
                           const LayerDeformation& after)
{
    return record<ActnObjectDeformation>(this, index, name, before, after);
}

bool Picture::moveObjectRefPoint(RotationCentreHolder* overlay, uint8_t modeBefore, const P2D& before,
                                 uint8_t modeAfter, const P2D& after)
{
    return record<ActnObjDefMoveRefPoint>(this, overlay, modeBefore, before, modeAfter, after);
}

bool Picture::vignetteObject(int index, int width)
{
    return record<ActnVignetteObjectCentered>(this, index, width);
}

bool Picture::rotateObject90Left(int index)
{
    // Each turn goes through deformObject, so it becomes one named, undoable deformation, with the
    // current deformation as "before" and the turned copy as "after".
    Object* o = object(index);
    return o && deformObject(index, LoadRStrG(49175), o->deformation(), turnedAboutMiddle(*o, -M_PI / 2));
}

bool Picture::rotateObject90Right(int index)
{
    Object* o = object(index);
    return o && deformObject(index, LoadRStrG(49177), o->deformation(), turnedAboutMiddle(*o, M_PI / 2));
}

bool Picture::rotateObject180(int index)
{
    Object* o = object(index);
    return o && deformObject(index, LoadRStrG(49179), o->deformation(), turnedAboutMiddle(*o, M_PI));
}

bool Picture::flipObjectHorizontal(int index)
{
    Object* o = object(index);
    if (!o)
        return false;
    // The mirrored copy is the "after" state; the object keeps its deformation until the action
    // applies it.
    LayerDeformation mirrored = o->deformation();
    mirrored.mirrorHorizontal();
    return deformObject(index, LoadRStrG(50312), o->deformation(), mirrored);
}

bool Picture::flipObjectVertical(int index)
{
    Object* o = object(index);
    if (!o)
        return false;
    LayerDeformation mirrored = o->deformation();
    mirrored.mirrorVertical();
    return deformObject(index, LoadRStrG(50313), o->deformation(), mirrored);
}

bool Picture::warp(TWarpForm* form, int index)
{
    return record<ActnWarp>(this, index, form);
}

bool Picture::applyPSPlugin(int index, const ClipRect& rect, int pluginIndex)
{
    return record<ActnApplyPSPlugin>(this, index, rect, pluginIndex);
}

bool Picture::autoContrast()
{
    Layer* l = currentLayer();
    // The rectangle is in the layer's own coordinates from (0, 0), covering the whole layer
    // wherever it sits in the picture.
    return l && record<ActnAutoContrast>(this, currentLayerIndex(), ClipRect(0, 0, l->width(), l->height()));
}

bool Picture::autoColor()
{
    Layer* l = currentLayer();
    return l && record<ActnAutoColor>(this, currentLayerIndex(), ClipRect(0, 0, l->width(), l->height()));
}

bool Picture::floodFill(bool active, GPoint point, const MagicWandParams& params, uint8_t blendMode, int transparency)
{
    // The topmost object with a non-transparent pixel at the point wins, otherwise the background.
    Layer* l = objectAt(point);
    if (!l)
        l = background_;
    // Example: an object at (40, 30) clicked at picture point (45, 32) is filled from its pixel
    // (5, 2).
    const GPoint inLayer(point.x - l->position().x, point.y - l->position().y);
    return record<ActnFloodFill>(this, layerIndexOf(l), active, inLayer, params, blendMode, transparency);
}

bool Picture::fillGradient(int index, uint8_t effectId, bool inSession, GPoint a, GPoint b,
                           const GradientFillSettings& gradient, uint8_t blendMode, int transparency)
{
    // The layer is checked to exist before any action is built.
    return layer(index) &&
           record<ActnFillGradient>(this, index, effectId, inSession, a, b, gradient, blendMode, transparency);
}

bool Picture::scale(GSize size, uint8_t quality)
{
    return record<ActnScalePicture>(this, size, quality);
}

bool Picture::resizeCanvas(GSize size, uint8_t anchor, const GColor& fill)
{
    return record<ActnResizePicture>(this, size, anchor, fill);
}

bool Picture::crop(const ClipRect& rect)
{
    return record<ActnCropPicture>(this, rect);
}

bool Picture::rotate(uint8_t cropFlag, uint8_t quality, double angle)
{
    return record<ActnRotatePicture>(this, cropFlag, quality, angle);
}

bool Picture::rotate90Left()
{
    // true selects the left turn and false the right one; flipHorizontal and flipVertical use the
    // same true/false split below.
    return record<ActnRotatePicture90>(this, true);
}

bool Picture::rotate90Right()
{
    return record<ActnRotatePicture90>(this, false);
}

bool Picture::rotate180()
{
    return record<ActnRotatePicture180>(this);
}

bool Picture::flipHorizontal()
{
    return record<ActnFlipPicture>(this, true);
}

bool Picture::flipVertical()
{
    return record<ActnFlipPicture>(this, false);
}

bool Picture::selectAll()
{
    return record<ActnAllSelection>(this);
}

bool Picture::clearSelection()
{
    return record<ActnClearSelection>(this);
}

bool Picture::invertSelection()
{
    return record<ActnInvertSelection>(this);
}

bool Picture::vignetteSelection(int width)
{
    return record<ActnVignetteSelection>(this, width);
}

bool Picture::growSelection(int amount)
{
    return record<ActnGrowSelection>(this, amount);
}

bool Picture::loadSelection(const GFileName& file)
{
    return record<ActnLoadSelection>(this, file);
}

bool Picture::selectionFromObject(int index)
{
    return record<ActnSelectionFromLayer>(this, index);
}

bool Picture::selectRectangle(uint8_t mode, const ClipRect& rect, int feather)
{
    return record<ActnSelectionRectangle>(this, mode, rect, feather);
}

bool Picture::selectEllipse(uint8_t mode, const ClipRect& rect, int feather)
{
    return record<ActnSelectionEllipse>(this, mode, rect, feather);
}

bool Picture::selectByFloodFill(uint8_t mode, GPoint point, const MagicWandParams& params)
{
    return record<ActnSelectionFloodFill>(this, mode, point, params);
}

bool Picture::paintSelection(int index, const BrushStroke& points, StrokeBrush* brush, int mode)
{
    // The mode is reduced to a bool: only 0 gives true, any other mode gives false.
    return record<ActnSelectionPaint>(this, index, points, brush, mode == 0);
}

bool Picture::clearSelectionNoUndo()
{
    // The op is built on the stack and run directly, never handed to addAction, so nothing enters
    // the undo history; it is destroyed on return.
    PicOpClearSelection op(this);
    return op.doIt();
}

bool Picture::selectRectangleNoUndo(uint8_t mode, const ClipRect& rect, int feather)
{
    PicOpSelectionRectangle op(this, mode, rect, feather);
    return op.doIt();
}

bool Picture::moveObjectNoUndo(int index, bool notify, GPoint position)
{
    Object* o = object(index);
    if (!o)
        return false;
    // The object's present position becomes the op's "before" value.
    PicOpMoveObject op(this, index, notify, o->position(), position);
    return op.doIt();
}

bool Picture::deformObjectNoUndo(int index, const LayerDeformation& before, const LayerDeformation& after)
{
    PicOpObjectDeformation op(this, index, true, before, after);
    return op.doIt();
}

} // namespace PM
