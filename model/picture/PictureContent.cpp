// The picture's content operations without undo: new objects from the selection, the background,
// another object or as a shadow; selections from objects; flood fills and fills through a mask;
// objects and colours under a point; brush lines; the layer order and object deformations.
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/MagicWandParams.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "model/undo/ops/PicOpDrawLine.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace PM {

namespace {

// Effect id handed to createEffect by paintLayerThroughMask.
constexpr int kPaintEffectId = 36;

bool holds(const ClipRect& r, GPoint p)
{
    // Half-open test: with left 0 and right 10, x = 9 is inside and x = 10 is not.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The alpha bytes of map in rect (map coordinates) become the channel's bytes from `from` on.
void takeAlpha(PixMapARGB32& map, const GRect& rect, const PixChannel& channel, GPoint from)
{
    for (int y = rect.top; y < rect.bottom; ++y) {
        uint32_t* row = map.row(y);
        // src is shifted so that src[x] reads channel column from.x + (x - rect.left). Example:
        // rect.left 0 and from.x 50 make src[0] column 50; rows map the same way from from.y.
        const uint8_t* src = channel.row(from.y + y - rect.top) + from.x - rect.left;
        // The low 24 colour bits are kept; only the top (alpha) byte is replaced.
        for (int x = rect.left; x < rect.right; ++x)
            row[x] = (row[x] & 0x00FFFFFFu) | (uint32_t(src[x]) << 24);
    }
}

} // namespace

Object* Picture::makeObjectFromSelection()
{
    // An empty selection returns null before anything is allocated.
    if (selection_->isEmpty())
        return nullptr;
    const ClipRect b = selection_->bounds();
    try {
        auto object = std::make_unique<Object>(GPoint(b.left, b.top), GSize(b.width(), b.height()), this);
        PixMapARGB32& map = *object->pixMap(false);
        const GRect whole(GSize(b.width(), b.height()));
        // Only background pixels are copied; objects above the background are not included.
        map.copyRect(*background_->pixMap(false), GRect(b.left, b.top, b.right, b.bottom), GPoint(0, 0));
        // Unselected pixels become fully transparent and partly selected ones partly transparent.
        takeAlpha(map, whole, *selection_, GPoint(b.left, b.top));
        // The pointer is released only after every step succeeded; on GExNoMemory the unique_ptr
        // frees the half-built object.
        return object.release();
    } catch (const GExNoMemory&) {
        return nullptr;
    }
}

Object* Picture::makeObjectFromLayer(int index)
{
    try {
        // Index 0 gives a new object of picture size holding a copy of the background.
        if (index == 0) {
            auto object = std::make_unique<Object>(GPoint(0, 0), size(), this);
            object->pixMap(false)->copyRect(*background_->pixMap(false), GRect(size()), GPoint(0, 0));
            return object.release();
        }
        Object* source = index > 0 ? object(index) : nullptr;
        if (!source)
            return nullptr;
        // The layer's own clone keeps what kind of object it is (a text object stays one).
        std::unique_ptr<Object> copy(static_cast<Object*>(source->clone()));
        copy->setPicture(this);
        const GPoint at = source->position();
        // The copy is offset by 10 towards the middle. Example: width 200 and at.x 150 give 140;
        // at.x 40 gives 50; at.x 100 gives 110, since the test is strict.
        const int x = width() / 2 < at.x ? at.x - 10 : at.x + 10;
        const int y = height() / 2 < at.y ? at.y - 10 : at.y + 10;
        copy->setPosition(GPoint(x, y), true);
        copy->setVisible(1);
        return copy.release();
    } catch (const GExNoMemory&) {
        return nullptr;
    }
}

Object* Picture::createShadowObject(Object* object, int distance, int direction, int transparency, uint32_t colour,
                                    int blur)
{
    if (!object)
        return nullptr;
    GTmpWaitCursor waitCursor;
    try {
        // Copying the object gives the shadow the same size, so the per-pixel loop below can index
        // both maps by the same i.
        auto shadow = std::make_unique<Object>(*object);
        shadow->setPicture(object->picture());
        shadow->setName(object->name() + " (" + LoadRStrG(49983) + ")");
        GColor fill;
        // The fill is fully opaque in the chosen colour; the loop then replaces each alpha with
        // the source object's alpha, so the shadow takes the object's shape.
        fill.setARGB(0xFF000000u | (colour & 0x00FFFFFFu));
        PixMapARGB32& map = *shadow->pixMap(false);
        map.fill(fill);
        const PixMapARGB32& source = *object->pixMap(false);
        const int n = map.width() * map.height();
        for (int i = 0; i < n; ++i)
            map.data()[i] = (map.data()[i] & 0x00FFFFFFu) | (source.data()[i] & 0xFF000000u);
        shadow->setMixOp(0);
        shadow->setTransparency(transparency);
        const int m = Object::vignetteMargin(std::max(0, blur));
        // If extending the edges fails, null is returned and the unique_ptr frees the shadow.
        if (blur > 0 && !shadow->extendEdgesForVignette(blur))
            return nullptr;
        const double angle = direction * M_PI / 180.0;
        // Example: direction 0, distance 10, margin 0 give dx = -10, dy = 0; direction 90 gives dx
        // = 0 (cos truncates to 0) and dy = 10. The margin is subtracted from both.
        const int dx = -static_cast<int>(std::trunc(std::cos(angle) * distance)) - m;
        const int dy = static_cast<int>(std::trunc(std::sin(angle) * distance)) - m;
        shadow->setPosition(GPoint(object->position().x + dx, object->position().y + dy), true);
        shadow->setVisible(1);
        return shadow.release();
    } catch (const GExNoMemory&) {
        return nullptr;
    }
}

bool Picture::setSelectionFromLayer(int index)
{
    Object* o = index > 0 ? object(index) : nullptr;
    if (!o)
        return false;
    // Cleared first, so everything outside the object ends unselected.
    selection_->clear();
    // Clipping to the picture keeps the loop inside the selection's range; the pixmap is read at
    // picture coordinates minus the object's position.
    const ClipRect r = o->rect().intersected(rect());
    const PixMapARGB32& map = *o->pixMap(false);
    for (int y = r.top; y < r.bottom; ++y) {
        const uint32_t* src = map.row(y - o->position().y);
        uint8_t* dst = selection_->row(y);
        for (int x = r.left; x < r.right; ++x)
            dst[x] = uint8_t(src[x - o->position().x] >> 24);
    }
    // Bounds are recomputed because the rows were written directly.
    selection_->updateBounds();
    return true;
}

bool Picture::paintLayerThroughMask(int index, const PixChannel& mask, int blendMode, int transparency)
{
    Layer* l = layer(index);
    EffectHooks* hooks = effectHooks();
    if (!l || !hooks)
        return false;
    // The effect is created, attached, rendered over the whole layer through the mask and then
    // detached; if creation or attaching fails, false is returned and nothing is painted.
    Effect* paint = hooks->createEffect(kPaintEffectId, -1);
    if (!paint || !l->attachEffect(paint, false))
        return false;
    l->setFxMixOp(uint8_t(blendMode & 0xFF));
    l->setFxMixTransparency(transparency);
    l->renderEffect(GRect(GSize(l->width(), l->height())), &mask);
    l->detachEffect(true, false, true);
    return true;
}

bool Picture::floodFillNoUndo(bool enabled, int index, GPoint point, const MagicWandParams& params, int blendMode,
                              int transparency)
{
    if (!enabled)
        return false;
    Layer* l = layer(index);
    // The point must be in layer coordinates: it is tested against a rectangle at (0, 0) of the
    // layer's size.
    if (!l || !holds(ClipRect(0, 0, l->width(), l->height()), point))
        return false;
    const FloodFillSettings settings = params.fillSettings();
    if (index == 0) {
        if (!selection_->isEmpty()) {
            if (selection_->valueAt(point) == 0)
                return true; // a click outside the selection fills nothing
            return paintLayerThroughMask(0, *selection_, blendMode, transparency);
        }
        // With no selection, the fill region is built in the picture's own selection, used as the
        // mask and cleared again, so the selection is empty afterwards.
        if (!selection_->selectFloodFill(SelNew, *l->pixMap(false), point, settings))
            return false;
        const bool painted = paintLayerThroughMask(0, *selection_, blendMode, transparency);
        selection_->clear();
        return painted;
    }
    try {
        // Objects use a local selection of the layer's size, so the picture's selection is left
        // untouched.
        Selection area(l->size());
        if (!area.selectFloodFill(SelNew, *l->pixMap(false), point, settings))
            return false;
        return paintLayerThroughMask(index, area, blendMode, transparency);
    } catch (const GExNoMemory&) {
        return false;
    }
}

LayerVector Picture::objectsAt(GPoint p) const
{
    LayerVector found;
    // Results run from top to bottom and include the background; only visibility and the rectangle
    // are tested, not transparency.
    for (int i = layerCount() - 1; i >= 0; --i) {
        Layer* l = layers_[size_t(i)];
        if (l && l->isVisible() && holds(l->rect(), p))
            found.push_back(l);
    }
    return found;
}

Object* Picture::objectAt(GPoint p) const
{
    if (layerCount() <= 1)
        return nullptr;
    // Unlike objectsAt, the background is skipped and a pixel with zero alpha does not count; the
    // first hit from the top wins.
    for (int i = layerCount() - 1; i >= 1; --i) {
        Object* o = object(i);
        if (!o || !o->isVisible() || !holds(o->rect(), p))
            continue;
        const GPoint at(p.x - o->position().x, p.y - o->position().y);
        if (o->pixMap(false)->alphaAt(at) != 0)
            return o;
    }
    // With a hidden background, the current object is returned even when no pixel was hit.
    if (currentObject_ && !background_->isVisible())
        return currentObject_;
    return nullptr;
}

int Picture::objectIndexAt(GPoint p) const
{
    Object* o = objectAt(p);
    // No object gives 0, the same index as the background.
    return o ? layerIndexOf(o) : 0;
}

GColor Picture::colorAt(GPoint p, bool backgroundOnly) const
{
    Layer* l = backgroundOnly ? nullptr : objectAt(p);
    if (!l)
        l = background_;
    return l->colorAt(GPoint(p.x - l->position().x, p.y - l->position().y));
}

GColor Picture::averageColorIn(const ClipRect& r, bool backgroundOnly) const
{
    // The layer is chosen by the rectangle's top-left point only; the whole rectangle is then
    // averaged in that layer's coordinates.
    Layer* l = backgroundOnly ? nullptr : objectAt(GPoint(r.left, r.top));
    if (!l)
        l = background_;
    const ClipRect moved = r.offset(-l->position().x, -l->position().y);
    return l->averageColor(GRect(moved.left, moved.top, moved.right, moved.bottom));
}

bool Picture::paintLine(GPoint from, GPoint to, StrokeBrush* brush, int mode, bool flag)
{
    EffectHooks* hooks = effectHooks();
    Layer* current = currentLayer();
    const bool sessionOpen = hooks && hooks->hasEffectSession();
    // While an effect session is open, only the selection modes 2 and 3, or a current layer in
    // effect paint mode, may draw.
    if (sessionOpen && !(current && current->fxPaintMode()) && mode != 2 && mode != 3)
        return false;
    if (!brush)
        return false;
    // Captured before drawing and stored with the end point.
    const bool startOfStroke = brush->isStrokeStart();
    // The selection belongs to the picture: its modes draw in the background's coordinates,
    // whichever layer is current.
    const bool intoSelection = mode == 2 || mode == 3;
    PicOpDrawLine line(this, intoSelection ? 0 : currentLayerIndex(), flag, from, to, brush, mode);
    if (!line.doIt())
        return false;
    // The first segment also stores its start point, marked true. Example: a first call
    // (0,0)→(5,5) adds two entries, and each later call adds one.
    if (stroke_.empty())
        stroke_.push_back({from.x, from.y, true});
    stroke_.push_back({to.x, to.y, startOfStroke});
    return true;
}

bool Picture::moveLayerNoUndo(int from, int to)
{
    // The background stays element 0: only objects change places.
    const int n = layerCount();
    if (from < 1 || from >= n || to < 1 || to >= n)
        return false;
    Layer* moving = layers_[size_t(from)];
    // to counts after the removal. Example: [B, a, b, c] with from 1, to 3 becomes [B, b, c] and
    // then [B, b, c, a]; to ≤ n - 1 keeps the insert within range.
    layers_.erase(layers_.begin() + from);
    layers_.insert(layers_.begin() + to, moving);
    return true;
}

bool Picture::setObjectDeformationNoUndo(int index, const LayerDeformation& deformation, bool fast)
{
    Object* o = index > 0 ? object(index) : nullptr;
    // A missing object or index 0 returns false; fast is passed through to applyDeformation.
    return o && o->applyDeformation(deformation, fast);
}

} // namespace PM
