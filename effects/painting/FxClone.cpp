// Clone (effect 34).
#include "effects/painting/FxClone.h"

#include "effects/framework/PointOp.h"
#include "model/picture/Layer.h"

#include "libs/GCL/GStringTable.h"

FxClone::~FxClone()
{
    // Passing null unregisters this clone from its source layer, so a later destruction of that
    // layer cannot call into a deleted FxClone.
    setSourceLayer(nullptr);
}

GString FxClone::displayName() const
{
    return LoadRStrG(49639);
}

void FxClone::setSourceLayer(PM::Layer* layer)
{
    // Setting the same layer again returns early, so the listener is never registered twice on one
    // layer.
    if (layer == sourceLayer_)
        return;
    if (sourceLayer_) {
        // A temporary functor naming this object and the same method identifies the listener to
        // remove.
        const GFunctor1_void<FxClone, PM::Layer*> mine(this, &FxClone::sourceLayerDestroyed);
        sourceLayer_->removeDestroyListener(mine);
    }
    sourceLayer_ = layer;
    if (sourceLayer_)
        sourceLayer_->addDestroyListener(new GFunctor1_void<FxClone, PM::Layer*>(this, &FxClone::sourceLayerDestroyed));
}

void FxClone::sourceLayerDestroyed(PM::Layer* layer)
{
    // The layer deletes its listeners itself once they have run.
    if (layer == sourceLayer_)
        sourceLayer_ = nullptr;
}

bool FxClone::apply(const GRect& rect, PixMapARGB32& destination, const PixMapARGB32& source,
                    const PixChannel* mask)
{
    if (!sourceLayer_)
        return false;
    GRect r;
    if (!clipApplyRect(rect, destination, source, mask, r))
        return false;
    // A layer cloning onto itself reads its pre-effect copy, never pixels this call wrote.
    const PixMapARGB32* clone = sourceLayer_->pixMap(false);
    // This case arises only when the layer's current map is the very map being written.
    if (clone == &destination && sourceLayer_->pixMap(true))
        clone = sourceLayer_->pixMap(true);
    const int lw = clone->width(), lh = clone->height();
    // The 64-bit offsets keep x + dx and y + dy from overflowing.
    const int64_t dx = offsetX, dy = offsetY;
    forEffectRows(nullptr, r, [&](int y) {
        const uint32_t* s = source.row(y);
        uint32_t* d = destination.row(y);
        const uint8_t* m = mask ? mask->row(y) : nullptr;
        const int64_t cy = y + dy;
        const uint32_t* c = cy >= 0 && cy < lh ? clone->row(int(cy)) : nullptr;
        for (int x = r.left; x < r.right; ++x) {
            const int64_t cx = x + dx;
            // Example: with offset (10, -5), pixel (3, 2) reads clone row -3. That row lies
            // outside the clone, so the pixel keeps the source value.
            d[x] = (m && !m[x]) || !c || cx < 0 || cx >= lw ? s[x] : c[cx];
        }
    });
    return true;
}
