// A brush line painted at once into a layer, and the area a recorded stroke covers.
#include "model/undo/ops/PicOpDrawLine.h"

#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/pixels/Selection.h"

ClipRect PicOpDrawLine::targetRect() const
{
    PM::Layer* l = layer();
    if (!l || !brush_)
        return ClipRect();
    // Adds the effect's render margin to the stroke bounds so that the effect render covers the
    // pixels beside the stroke; without an effect the margin is 0.
    const int margin = l->effect() ? l->effect()->renderMargin() : 0;
    // The segment bounds are in picture coordinates. Subtracting the layer's position turns them
    // into layer coordinates: on a layer at (100, 50), picture point (110, 60) becomes (10, 10).
    return PM::strokeSegmentBounds(*brush_, from_, to_, margin).offset(-l->position().x, -l->position().y);
}

bool PicOpDrawLine::execute()
{
    PM::Layer* l = layer();
    if (!l || !l->paintStroke(from_, to_, brush_, mode_))
        return false;
    const ClipRect target = targetRect();
    l->renderEffect(GRect(target.left, target.top, target.right, target.bottom), l->effectMask());
    // Mode 0 widens the layer's paint mask bounds with the layer-space target. Mode 2 widens the
    // selection's bounds. Modes 1 and 3 widen nothing.
    if (mode_ == 0) {
        if (Selection* mask = l->paintMask())
            mask->uniteBounds(target);
    } else if (mode_ == 2) {
        // The selection lives in picture space, so the rectangle is cut to the picture before it
        // joins the selection's bounds.
        picture_->selection()->uniteBounds(affectedRect().intersected(picture_->rect()));
    }
    return true;
}

ClipRect strokeBrushAlongPoints(const BrushStroke& points, PM::StrokeBrush& brush, const PM::Effect* effect)
{
    ClipRect r;
    // With a single point the loop never runs, so the rectangle stays empty, but the brush's
    // stroke is still begun.
    if (points.empty())
        return r;
    brush.beginStroke();
    const int margin = effect ? effect->renderMargin() : 0;
    GPoint previous(points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i) {
        const GPoint p(points[i].x, points[i].y);
        // The reset comes before the segment ending at this point is measured, so that segment is
        // measured on a fresh stroke.
        if (points[i].restart)
            brush.resetStroke();
        r.unite(PM::strokeSegmentBounds(brush, previous, p, margin));
        previous = p;
    }
    return r;
}
