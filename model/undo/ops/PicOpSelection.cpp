// Changes of the selection, undone from a backup of its bounds and of the mask bytes they touch.
#include "model/undo/ops/PicOpSelection.h"

#include "model/picture/Layer.h"
#include "model/picture/PictureHooks.h"
#include "model/pixels/Selection.h"
#include "model/undo/ops/PicOpDrawLine.h"

#include "libs/GCL/GRect.h"

namespace {

GRect toGRect(const ClipRect& r)
{
    return GRect(r.left, r.top, r.right, r.bottom);
}

} // namespace

ClipRect WholeSelectionPicOp::targetRect() const
{
    // Without a picture the target is empty.
    return picture_ ? picture_->rect() : ClipRect();
}

bool PicOpAllSelection::execute()
{
    picture_->selection()->selectAll();
    return true;
}

bool PicOpClearSelection::execute()
{
    picture_->selection()->clear();
    return true;
}

bool PicOpInvertSelection::execute()
{
    picture_->selection()->invert();
    return true;
}

bool PicOpVignetteSelection::execute()
{
    return picture_->selection()->feather(width_, true);
}

bool PicOpGrowSelection::execute()
{
    return picture_->selection()->growBy(amount_);
}

bool PicOpLoadSelection::execute()
{
    const PM::MaskFileLoader& load = PM::maskFileLoader();
    // The loader is an installed callable, and with none installed the operation fails.
    return load && load(file_, *picture_->selection());
}

bool PicOpSelectionRectangle::execute()
{
    return picture_->selection()->selectRect(mode_, toGRect(rect_), feather_);
}

ClipRect PicOpSelectionRectangle::targetRect() const
{
    if (!picture_)
        return ClipRect();
    // Mode 0 replaces the selection, so any mask byte may change and the whole picture is backed
    // up.
    if (mode_ == 0)
        return picture_->rect();
    // The rectangle grows by feather + 2 on every side. For (10,10)-(50,40) with feather 3 it
    // grows by 5 to (5,5)-(55,45), then is cut to the picture.
    const int grow = feather_ + 2;
    return ClipRect(rect_.left - grow, rect_.top - grow, rect_.right + grow, rect_.bottom + grow)
        .intersected(picture_->rect());
}

bool PicOpSelectionEllipse::execute()
{
    return picture_->selection()->selectEllipse(mode_, toGRect(rect_), feather_);
}

bool PicOpSelectionPolygon::execute()
{
    return polygon_ && picture_->selection()->selectPolygon(mode_, *polygon_);
}

bool PicOpSelectionFloodFill::execute()
{
    const GRect whole(picture_->size());
    // Points outside the picture fail before the selection is touched. Right and bottom are
    // exclusive, so x equal to the width is rejected.
    if (point_.x < whole.left || point_.y < whole.top || point_.x >= whole.right || point_.y >= whole.bottom)
        return false;
    // The wand samples the background's pixels, whichever layer the point was meant for.
    return picture_->selection()->selectFloodFill(mode_, *picture_->background()->pixMap(false), point_,
                                                  params_.fillSettings());
}

bool PicOpSelectionFromLayer::execute()
{
    return picture_->setSelectionFromLayer(index_);
}

PicOpPaintSelection::PicOpPaintSelection(PM::Picture* picture, const BrushStroke* points, PM::StrokeBrush* brush,
                                         bool replaced)
    : BackupSelectionPicOp(picture)
{
    // The stroke area is measured without an effect margin and cut to the picture. Measuring
    // begins the brush's stroke afresh.
    if (picture && points && brush)
        target_ = strokeBrushAlongPoints(*points, *brush, nullptr).intersected(picture->rect());
    // For a replacing stroke the saved selection's bounds join the target, so the backup covers
    // the whole old selection.
    if (picture && replaced)
        if (const Selection* saved = picture->selection(true))
            target_.unite(saved->bounds().intersected(picture->rect()));
}

bool PicOpPaintSelection::execute()
{
    // The mask was already painted during the stroke, so execute only widens the selection's
    // bounds to the stroke's area.
    picture_->selection()->uniteBounds(target_);
    return true;
}

bool PicOpPaintSelection::usesAlternateTarget() const
{
    return picture_ && picture_->selection(true) != nullptr;
}
