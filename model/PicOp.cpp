// Picture operations: elementary, repeatable changes of a picture that the undo actions record.
#include "model/PicOp.h"

#include "model/Layer.h"
#include "model/Picture.h"
#include "model/PixMapARGB32.h"
#include "model/Selection.h"
#include "model/UndoStreams.h"

#include "libs/GCL/GStream.h"

#include <memory>

PicOp::~PicOp() = default;

// Only operations whose target kind is the whole picture or a layer mark a rectangle for redraw;
// with any other kind, or without a picture, nothing is invalidated.
void PicOp::invalidateAffected()
{
    const OperationTarget kind = targetKind();
    if (picture_ && (kind == TargetPicture || kind == TargetLayer))
        picture_->invalidate(affectedRect());
}

// The change is computed rather than restored: apply(false) runs it forward and undoIt runs the
// same calculation with apply(true), and the redraw follows only a successful run.
bool CalcReversePicOp::doIt()
{
    if (!apply(false))
        return false;
    invalidateAffected();
    return true;
}

bool CalcReversePicOp::undoIt()
{
    if (!apply(true))
        return false;
    invalidateAffected();
    return true;
}

PM::Layer* CalcReverseLayerPicOp::layer() const
{
    return picture_ ? picture_->layer(layerIndex_) : nullptr;
}

// The target rectangle is in layer coordinates and is shifted by the layer's current position, so
// a target of (0, 0, 10, 10) on a layer at (5, 3) yields (5, 3, 15, 13); a missing layer gives an
// empty rectangle.
ClipRect CalcReverseLayerPicOp::affectedRect() const
{
    PM::Layer* l = layer();
    if (!l)
        return ClipRect();
    return targetRect().offset(l->position().x, l->position().y);
}

bool BackupPicOp::doIt()
{
    if (!execute())
        return false;
    invalidateAffected();
    return true;
}

ClipRect BackupAllPicOp::affectedRect() const
{
    return picture_ ? picture_->rect() : ClipRect();
}

bool BackupAllPicOp::saveBackup(GStream& stream)
{
    return picture_ && picture_->saveWholeBackup(stream);
}

bool BackupAllPicOp::restoreBackup(GStream& stream)
{
    return picture_ && picture_->restoreWholeBackup(stream);
}

// The position is taken once here, so affectedRect keeps using where the layer stood when the
// operation was made, even after the layer moves or is gone.
BackupLayerPicOp::BackupLayerPicOp(PM::Picture* picture, int layerIndex) : BackupPicOp(picture), layerIndex_(layerIndex)
{
    if (PM::Layer* l = layer())
        position_ = l->position();
}

PM::Layer* BackupLayerPicOp::layer() const
{
    return picture_ ? picture_->layer(layerIndex_) : nullptr;
}

ClipRect BackupLayerPicOp::affectedRect() const
{
    return targetRect().offset(position_.x, position_.y);
}

// Stream layout, which restoreBackup reads back in the same order: width and height when the size
// changes (the whole layer is then the rectangle), followed by the pixel map, effect map and paint
// mask rows that the operation changes.
bool BackupLayerPicOp::saveBackup(GStream& stream)
{
    PM::Layer* l = layer();
    if (!l)
        return false;
    ClipRect rect = targetRect();
    if (changesSize()) {
        if (!writeBigEndian32(stream, l->width()) || !writeBigEndian32(stream, l->height()))
            return false;
        rect = ClipRect(0, 0, l->width(), l->height());
    }
    if (rect.isEmpty())
        return true;
    // Only the first save of an operation that uses the alternate target reads the layer's backup
    // maps; alternateUsed_ stays set, so every later save reads the current maps.
    const bool useAlternate = usesAlternateTarget() && !alternateUsed_;
    if (useAlternate)
        alternateUsed_ = true;
    if (changesPixels()) {
        PixMapARGB32* map = l->pixMap(useAlternate);
        if (!map || !writeMapRect(stream, *map, rect))
            return false;
    }
    if (changesEffectPixMap()) {
        PixMapARGB32* map = useAlternate ? l->effectPixMapBackup() : l->effectPixMap();
        if (!map || !writeMapRect(stream, *map, rect))
            return false;
    }
    if (changesPaintMask()) {
        PixChannel* mask = useAlternate ? l->paintMaskBackup() : l->paintMask();
        if (!mask || !writeMaskRect(stream, *mask, rect))
            return false;
    }
    return true;
}

bool BackupLayerPicOp::restoreBackup(GStream& stream)
{
    PM::Layer* l = layer();
    if (!l)
        return false;
    ClipRect rect = targetRect();
    std::unique_ptr<PixMapARGB32> resized;
    if (changesSize()) {
        int32_t w = 0, h = 0;
        // Sizes of zero or below are refused, so the rectangle built from them is never empty.
        if (!readBigEndian32(stream, w) || !readBigEndian32(stream, h) || w <= 0 || h <= 0)
            return false;
        rect = ClipRect(0, 0, w, h);
        // The stored pixels go into a map of the stored size that replaces the layer's map only
        // when every row has arrived.
        if (changesPixels()) {
            resized = std::make_unique<PixMapARGB32>(GSize{w, h});
            if (!readWholeMap(stream, *resized))
                return false;
        } else if (!l->pixMap(false)->resize(GSize{w, h})) {
            return false;
        }
    }
    if (rect.isEmpty())
        return true;
    if (changesPixels() && !resized) {
        if (!readMapRect(stream, *l->pixMap(false), rect))
            return false;
    }
    // The effect map and paint mask are read into the layer's existing maps, and readMapRect and
    // readMaskRect refuse a rectangle that does not fit inside them.
    if (changesEffectPixMap()) {
        PixMapARGB32* map = l->effectPixMap();
        if (!map || !readMapRect(stream, *map, rect))
            return false;
    }
    if (changesPaintMask()) {
        PixChannel* mask = l->paintMask();
        if (!mask || !readMaskRect(stream, *mask, rect))
            return false;
    }
    // The new map is handed to the layer last, so a failure in the effect or mask rows leaves the
    // layer's previous pixels in place.
    if (resized)
        l->takePixMap(resized.release());
    return true;
}

PM::Layer* NoBackupLayerPicOp::layer() const
{
    return picture_ ? picture_->layer(layerIndex_) : nullptr;
}

ClipRect NoBackupLayerPicOp::affectedRect() const
{
    PM::Layer* l = layer();
    if (!l)
        return ClipRect();
    return targetRect().offset(l->position().x, l->position().y);
}

bool BackupSelectionPicOp::saveBackup(GStream& stream)
{
    if (!picture_)
        return false;
    // As for layers, only the first save uses the alternate selection, while restoreBackup always
    // writes into the current selection.
    const bool useAlternate = usesAlternateTarget() && !alternateUsed_;
    if (useAlternate)
        alternateUsed_ = true;
    return picture_->writeSelectionRect(stream, targetRect(), useAlternate);
}

bool BackupSelectionPicOp::restoreBackup(GStream& stream)
{
    return picture_ && picture_->readSelectionRect(stream, targetRect());
}
