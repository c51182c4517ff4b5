// Where objects lie: their order, their place and their deformation.
#include "model/undo/ops/PicOpArrange.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"

ClipRect PicOpChangeLayerOrder::affectedRect() const
{
    if (!picture_)
        return ClipRect();
    // Whichever way the move went last, the object sits at one of the two places.
    ClipRect r;
    // The union also takes in whichever object lies at the other index.
    for (int i : {from_, to_})
        if (PM::Object* o = picture_->object(i))
            r.unite(o->rect());
    return r;
}

bool PicOpChangeLayerOrder::apply(bool reverse)
{
    // Undo moves the layer back from to_ to from_.
    return picture_ && (reverse ? picture_->moveLayerNoUndo(to_, from_) : picture_->moveLayerNoUndo(from_, to_));
}

ClipRect PicOpMoveObject::affectedRect() const
{
    PM::Object* o = picture_ ? picture_->object(layerIndex_) : nullptr;
    if (!o)
        return ClipRect();
    // The object's present size is used at both corners. For a 40×30 object moved from (10,10) to
    // (100,50), the union is (10,10)-(140,80).
    ClipRect r(before_.x, before_.y, before_.x + o->width(), before_.y + o->height());
    r.unite(ClipRect(after_.x, after_.y, after_.x + o->width(), after_.y + o->height()));
    return r;
}

bool PicOpMoveObject::apply(bool reverse)
{
    PM::Object* o = picture_ ? picture_->object(layerIndex_) : nullptr;
    if (!o)
        return false;
    o->setPosition(reverse ? before_ : after_, notify_);
    return true;
}

bool PicOpChangeLayerDeformation::apply(bool reverse)
{
    PM::Layer* l = layer();
    if (!l)
        return false;
    l->setDeformation(reverse ? before_ : after_);
    return true;
}

ClipRect PicOpObjectDeformation::targetRect() const
{
    ClipRect r;
    for (const LayerDeformation* d : {&before_, &after_}) {
        const GRect b = d->boundingRect();
        // Only the sizes count, both placed at the origin. For bounds of 100×50 and 80×70 the
        // result is (0,0)-(100,70).
        r.unite(ClipRect(0, 0, b.right - b.left, b.bottom - b.top));
    }
    return r;
}

bool PicOpObjectDeformation::apply(bool reverse)
{
    PM::Layer* l = layer();
    if (!l)
        return false;
    // hadBase_ is sampled once, on the first forward run, and later runs keep that value.
    if (!reverse && hadBase_ < 0)
        hadBase_ = l->deformationBase() ? 1 : 0;
    if (!picture_->setObjectDeformationNoUndo(layerIndex_, reverse ? before_ : after_, fast_))
        return false;
    // If the object had no base before the first run, undo drops the base that the deformation
    // created.
    if (reverse && hadBase_ == 0)
        l->setDeformationBase(nullptr);
    return true;
}
