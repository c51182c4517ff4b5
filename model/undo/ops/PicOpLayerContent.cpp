// Changes of one layer's pixels, undone from a backup of the rectangle they touch.
#include "model/undo/ops/PicOpLayerContent.h"

#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Picture.h"
#include "model/picture/PictureHooks.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"

#include "libs/GCL/GRect.h"

#include <utility>

namespace {

// The paint effect id asked of the effect hooks. PicOpFillGradient compares its own effect id with
// it to tell the fill whether it paints.
constexpr int kPaintEffectId = 36;

GRect toGRect(const ClipRect& r)
{
    return GRect(r.left, r.top, r.right, r.bottom);
}

// Renders the attached effect inside rect and takes it off, keeping its result.
void renderAndDetach(PM::Layer& layer, const ClipRect& rect)
{
    layer.renderEffect(toGRect(rect), layer.effectMask());
    layer.detachEffect(true, false, true);
}

} // namespace

bool PicOpAutoContrast::execute()
{
    PM::Layer* l = layer();
    // Short-circuits, so with no layer the pixel map is never touched.
    return l && l->pixMap(false)->autoContrast();
}

bool PicOpAutoColor::execute()
{
    PM::Layer* l = layer();
    return l && l->pixMap(false)->autoColor();
}

bool PicOpApplyPSPlugin::execute()
{
    PM::Layer* l = layer();
    PM::EffectHooks* hooks = PM::effectHooks();
    // Both the layer and the installed effect hooks must exist. The plug-in gets rect_, the
    // backed-up rectangle in layer coordinates.
    return l && hooks && hooks->runPlugin(pluginIndex_, *l, rect_);
}

bool PicOpFillLayer::execute()
{
    PM::Layer* l = layer();
    PM::EffectHooks* hooks = PM::effectHooks();
    if (!l || !hooks)
        return false;
    // A fresh paint effect is made on each run. Attaching it can fail, and then nothing is
    // rendered and the operation reports failure.
    PM::Effect* paint = hooks->createEffect(kPaintEffectId, -1);
    if (!paint || !l->attachEffect(paint, false))
        return false;
    // The paint effect fills with the program's paint colour: lend it ours for this render.
    PM::PaintSourceHooks& sources = PM::paintSourceHooks();
    // The program's colour source is moved aside and replaced by one that returns colour_. It is
    // moved back right after the render, so later users of paintColor see the original again.
    auto saved = std::move(sources.paintColor);
    // The colour is copied into a local so the lambda captures the value and not this.
    const GColor colour = colour_;
    sources.paintColor = [colour] { return colour; };
    renderAndDetach(*l, rect_);
    sources.paintColor = std::move(saved);
    return true;
}

ClipRect PicOpWarp::targetRect() const
{
    PM::Layer* l = layer();
    // A warp may move any pixel, so the target covers the whole layer from (0, 0) to its width and
    // height.
    return l ? ClipRect(0, 0, l->width(), l->height()) : ClipRect();
}

bool PicOpWarp::execute()
{
    PM::Layer* l = layer();
    const PM::WarpApply& apply = PM::warpApply();
    // The warp callable is empty until the warp form installs it, and the form pointer must be set
    // too.
    return l && form_ && apply && apply(form_, *l);
}

PicOpMergeLayer::PicOpMergeLayer(PM::Picture* picture, int layerIndex, int sourceIndex)
    : BackupLayerPicOp(picture, layerIndex), sourceIndex_(sourceIndex)
{
    // The target is the source's rectangle cut to the picture, then shifted by this layer's
    // position. A source at (20,20)-(60,60) over a layer at (10,0) gives (10,20)-(50,60). With no
    // source the target keeps its default.
    PM::Layer* source = picture ? picture->layer(sourceIndex) : nullptr;
    if (source)
        target_ = source->rect().intersected(picture->rect()).offset(-position_.x, -position_.y);
}

bool PicOpMergeLayer::execute()
{
    PM::Layer* l = layer();
    PM::Layer* source = picture_->layer(sourceIndex_);
    // A missing layer fails, and so does merging a layer into itself.
    if (!l || !source || source == l)
        return false;
    l->drawLayer(*source);
    return true;
}

PicOpVignetteObject::PicOpVignetteObject(PM::Picture* picture, int layerIndex, int width)
    : BackupLayerPicOp(picture, layerIndex), width_(width)
{
    PM::Layer* l = layer();
    // The target grows by b on every side. A 100×80 layer with b = 6 gives (0,0)-(112,92).
    const int b = PM::Object::vignetteMargin(width);
    if (l)
        target_ = ClipRect(0, 0, l->width() + 2 * b, l->height() + 2 * b);
}

bool PicOpVignetteObject::execute()
{
    // Only indices above 0 are looked up as objects, so index 0 gets no object and fails.
    PM::Object* o = layerIndex_ > 0 ? picture_->object(layerIndex_) : nullptr;
    if (!o)
        return false;
    // A width of 0 or less succeeds without changing anything.
    return width_ <= 0 || o->extendEdgesForVignette(width_);
}

PicOpFillGradient::PicOpFillGradient(PM::Picture* picture, int layerIndex, uint8_t effectId, bool inSession, GPoint a,
                                     GPoint b, const PM::GradientFillSettings& gradient, uint8_t mixOp,
                                     int transparency)
    : EffectSessionBackupLayerPicOp(picture, layerIndex, effectId, inSession), a_(a), b_(b), gradient_(gradient),
      mixOp_(mixOp), transparency_(transparency)
{
    PM::Layer* l = layer();
    if (!l)
        return;
    // An object backs up its whole rectangle. The background backs up the whole picture, or only
    // the selection's bounds when a selection exists.
    if (layerIndex > 0 || !picture->hasSelection())
        target_ = layerIndex > 0 ? ClipRect(0, 0, l->width(), l->height()) : picture->rect();
    else
        target_ = picture->selection()->bounds();
}

bool PicOpFillGradient::execute()
{
    PM::Layer* l = layer();
    if (!l)
        return false;
    // Picture points become layer points. For a = (50, 40) on a layer at (10, 10) this gives (40,
    // 30).
    const GPoint a(a_.x - l->position().x, a_.y - l->position().y);
    const GPoint b(b_.x - l->position().x, b_.y - l->position().y);
    const bool paint = effectId_ == kPaintEffectId;
    // Inside a session the effect is already attached, so the fill goes straight into it without
    // attaching, rendering or detaching.
    if (inSession_)
        return l->fillGradient(a, b, gradient_, paint);
    PM::EffectHooks* hooks = PM::effectHooks();
    PM::Effect* effect = hooks ? hooks->createEffect(effectId_, -1) : nullptr;
    if (!effect || !l->attachEffect(effect, true))
        return false;
    if (!l->fillGradient(a, b, gradient_, paint)) {
        // The effect must not stay attached once the fill gave up: the next attach would fail.
        l->detachEffect(false, false, true);
        return false;
    }
    // Blend mode and transparency are set after the fill and before the render, so that the render
    // uses them.
    l->setFxMixOp(mixOp_);
    l->setFxMixTransparency(transparency_);
    renderAndDetach(*l, target_);
    return true;
}

bool PicOpFloodFill::execute()
{
    // All arguments go through unchanged, and point_ stays in layer coordinates.
    return picture_->floodFillNoUndo(active_, layerIndex_, point_, params_, blendMode_, transparency_);
}
