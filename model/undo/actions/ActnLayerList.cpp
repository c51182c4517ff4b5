// The undo steps that add and remove objects, and the compound steps built on them.
#include "model/undo/actions/ActnLayerList.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"
#include "model/undo/UndoStreams.h"
#include "model/undo/ops/PicOpLayerContent.h"
#include "model/undo/ops/PicOpSelection.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpFileStream.h"

#include <cstring>
#include <memory>
#include <new>

// The picture target is the layer rectangle that prepare records, and the overlay target is the
// whole picture; both are empty rectangles when there is no picture.
OperationTargetRects LayerListAction::operationTargetRects() const
{
    return {{TargetPicture, rect_}, {TargetOverlay, picture_ ? picture_->rect() : ClipRect()}};
}

ActnAddLayer::ActnAddLayer(PM::Picture* picture, PM::Layer* layer, int insertIndex, int currentAfterUndo)
    : LayerListAction(picture), layer_(layer), insertIndex_(insertIndex), currentAfterUndo_(currentAfterUndo)
{
}

ActnAddLayer::~ActnAddLayer()
{
    // While the action is not done, the layer is outside the picture and only this action holds
    // it. Once it is done, the picture holds it, so it is not deleted here.
    if (!done_)
        delete layer_;
}

GString ActnAddLayer::name() const
{
    return LoadRStrG(49830);
}

bool ActnAddLayer::prepare()
{
    if (!picture_ || !layer_)
        return false;
    // The rectangle is taken once, here; toggle never refreshes it.
    rect_ = layer_->rect();
    return true;
}

bool ActnAddLayer::toggle()
{
    if (!picture_ || !layer_)
        return false;
    if (!done_) {
        // The current layer is looked up after insertion rather than assumed to be insertIndex_.
        // On failure done_ stays false, so the action keeps owning the layer.
        if (!picture_->insertLayer(layer_, insertIndex_))
            return false;
        (void)picture_->setCurrentLayer(picture_->layerIndexOf(layer_));
    } else {
        if (!picture_->removeLayer(layer_, false))
            return false;
        layer_->setPicture(picture_); // it still belongs to this picture's history
        (void)picture_->setCurrentLayer(currentAfterUndo_);
    }
    // done_ flips only after success, so a failed toggle leaves both the state and the layer's
    // owner unchanged.
    done_ = !done_;
    return true;
}

GString ActnAddShadow::name() const
{
    return LoadRStrG(49984);
}

// The new layer goes on top, at index layerCount. The index that is current at construction
// becomes current again after undo. With no picture both indices are 0, and prepare then fails.
ActnAddTextLayer::ActnAddTextLayer(PM::Picture* picture, PM::Layer* text)
    : ActnAddLayer(picture, text, picture ? picture->layerCount() : 0, picture ? picture->currentLayerIndex() : 0)
{
}

GString ActnAddTextLayer::name() const
{
    return LoadRStrG(49805);
}

ActnRemoveLayer::~ActnRemoveLayer()
{
    delete backup_;
}

GString ActnRemoveLayer::name() const
{
    return LoadRStrG(49836);
}

bool ActnRemoveLayer::prepare()
{
    PM::Layer* l = picture_ ? picture_->layer(index_) : nullptr;
    // Index 0, the background, and negative indices are refused, as is an index with no layer.
    if (!l || index_ < 1)
        return false;
    rect_ = l->rect();
    // The backup is a 4-byte index followed by the layer record. It replaces any earlier backup
    // only after both writes succeed, so a failed prepare keeps the old one.
    std::unique_ptr<GTmpFileStream> stream = newTmpStream();
    if (!stream)
        return false;
    const int32_t index = index_;
    if (stream->write(&index, 4) != 4 || !picture_->writeLayerRecord(*stream, index_))
        return false;
    // The stream position after writing is the number of bytes written, which backupSize reports.
    backupBytes_ = stream->tell();
    delete backup_;
    backup_ = stream.release();
    return true;
}

bool ActnRemoveLayer::toggle()
{
    if (!picture_ || !backup_)
        return false;
    if (!done_) {
        // Undo does not reuse the removed layer object; it rebuilds the layer from the backup.
        if (!picture_->removeLayerAt(index_, true))
            return false;
    } else {
        int32_t index = 0;
        // The backup is rewound on every undo, so repeated undo and redo cycles read it from the
        // start. The stored index must match index_: a backup written for index 3 begins with 3.
        if (!backup_->seek(0, 0) || backup_->read(&index, 4) != 4 || index != index_)
            return false;
        // The unique_ptr deletes the read layer if insertion fails; release hands it to the
        // picture only after insertLayer succeeds.
        std::unique_ptr<PM::Layer> layer(picture_->readLayerRecord(*backup_));
        if (!layer || !picture_->insertLayer(layer.get(), index_))
            return false;
        PM::Layer* inserted = layer.release();
        (void)picture_->setCurrentLayer(picture_->layerIndexOf(inserted));
    }
    done_ = !done_;
    return true;
}

GString ActnMergeAllLayers::name() const
{
    return LoadRStrG(49213);
}

bool ActnMergeAllLayers::buildOps()
{
    // With n = 4, layers 1, 2 and 3 are merged into 0 in that order, then 3, 2 and 1 are removed.
    // Going top down keeps each remaining index pointing at its layer. With a single layer nothing
    // is added and the build succeeds.
    const int n = picture_->layerCount();
    for (int j = 1; j < n; ++j)
        if (!addOp(new (std::nothrow) PicOpMergeLayer(picture_, 0, j)))
            return false;
    for (int i = n - 1; i >= 1; --i)
        if (!addAction(new (std::nothrow) ActnRemoveLayer(picture_, i)))
            return false;
    return true;
}

GString ActnCut::name() const
{
    return LoadRStrG(49257);
}

bool ActnCut::buildOps()
{
    const int current = picture_->currentLayerIndex();
    // Any object is removed as a whole; only the background, index 0, gets filled.
    if (current != 0)
        return addAction(new (std::nothrow) ActnRemoveLayer(picture_, current));
    // With a selection, the area passed on is its bounding rectangle; otherwise it is the whole
    // picture.
    const ClipRect area = picture_->hasSelection() ? picture_->selection()->bounds() : picture_->rect();
    GColor black;
    black.setARGB(0xFF000000u);
    return addOp(new (std::nothrow) PicOpFillLayer(picture_, 0, area, black));
}

GString ActnCreateObjectFromSelection::name() const
{
    return LoadRStrG(49844);
}

bool ActnCreateObjectFromSelection::buildOps()
{
    PM::Object* object = picture_->makeObjectFromSelection();
    if (!object)
        return false;
    // The object goes right above the current layer, and undo makes that layer current again: with
    // current 2, the object lands at 3 and 2 is current after undo.
    auto* add = new (std::nothrow) ActnAddLayer(picture_, object, currentIndex_ + 1, currentIndex_);
    if (!add) {
        // Once the ActnAddLayer exists, its own destructor deletes the object while it is not
        // done, so the object is deleted here only when allocation failed.
        delete object;
        return false;
    }
    // The object is added before the selection is cleared; if addAction fails, the clear is never
    // added.
    return addAction(add) && addOp(new (std::nothrow) PicOpClearSelection(picture_));
}

GString ActnMergeLayer::name() const
{
    return LoadRStrG(49828);
}

bool ActnMergeLayer::buildOps()
{
    if (!picture_->layer(into_) || !picture_->layer(layerIndex_))
        return false;
    // The merge is added before the removal, so layer layerIndex_ still exists when its pixels go
    // into into_.
    return addOp(new (std::nothrow) PicOpMergeLayer(picture_, into_, layerIndex_)) &&
           addAction(new (std::nothrow) ActnRemoveLayer(picture_, layerIndex_));
}

bool ActnCreateObjectFromLayer::buildOps()
{
    PM::Object* copy = picture_->makeObjectFromLayer(layerIndex_);
    if (!copy)
        return false;
    // The copy lands right above its source: from the background, index 0, the object goes to 1
    // and 0 is current after undo. Unlike the selection variant, nothing is cleared.
    auto* add = new (std::nothrow) ActnAddLayer(picture_, copy, layerIndex_ + 1, layerIndex_);
    if (!add) {
        delete copy;
        return false;
    }
    return addAction(add);
}

GString ActnCreateObjectFromBackground::name() const
{
    return LoadRStrG(49820);
}

GString ActnCreateObjectFromObject::name() const
{
    return LoadRStrG(49826);
}
