// Picture operations: elementary, repeatable changes of a picture that the undo actions record.
#include "model/undo/PicOp.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixChannel.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/pixels/Selection.h"
#include "model/undo/UndoStreams.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GRect.h"
#include "libs/GCL/GStream.h"

#include <memory>

// Does, undoes and backs up single picture operations. Calc-reverse operations run apply forward
// or reversed, and backup operations run execute; both mark their area dirty only after success.
// Backup operations are undone by restoreBackup, which reads what saveBackup wrote earlier into
// the same stream, part by part and in the same order: size and deformation, then pixels, effect
// map and paint mask. Layer operations look their layer up by index on every call.
// BackupLayerPicOp instead keeps the position it saw at construction.
PicOp::~PicOp() = default;

void PicOp::invalidateAffected()
{
    const OperationTarget kind = targetKind();
    // Selection operations leave the dirty area as it is, and so does an operation without a
    // picture.
    if (picture_ && (kind == TargetPicture || kind == TargetLayer))
        picture_->invalidate(affectedRect());
}

bool CalcReversePicOp::doIt()
{
    // A failed step returns before invalidating, so nothing is marked dirty for it.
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

ClipRect CalcReverseLayerPicOp::affectedRect() const
{
    PM::Layer* l = layer();
    if (!l)
        return ClipRect();
    // Converts to picture coordinates: a target of (10,10)-(20,20) in a layer at (100,50) becomes
    // (110,60)-(120,70).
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
    // The whole picture is affected, because the backup covers everything it holds.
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

BackupLayerPicOp::BackupLayerPicOp(PM::Picture* picture, int layerIndex) : BackupPicOp(picture), layerIndex_(layerIndex)
{
    // Without the layer, position_ keeps GPoint's default, and affectedRect then offsets by that.
    if (PM::Layer* l = layer())
        position_ = l->position();
}

PM::Layer* BackupLayerPicOp::layer() const
{
    return picture_ ? picture_->layer(layerIndex_) : nullptr;
}

ClipRect BackupLayerPicOp::affectedRect() const
{
    // Uses the recorded position, so this needs no layer and ignores later moves of it.
    return targetRect().offset(position_.x, position_.y);
}

bool BackupLayerPicOp::saveBackup(GStream& stream)
{
    PM::Layer* l = layer();
    if (!l)
        return false;
    ClipRect rect = targetRect();
    // For a size change the stream starts with width, height and deformation, and the whole layer
    // replaces targetRect, since every pixel may change.
    if (changesSize()) {
        // The deformation follows the size: it is the layer's rectangle again after a resize.
        if (!writeBigEndian32(stream, l->width()) || !writeBigEndian32(stream, l->height()) ||
            !l->deformation().write(stream))
            return false;
        rect = ClipRect(0, 0, l->width(), l->height());
    }
    // An empty rectangle writes nothing more; only the size header, if any, is in the stream.
    if (rect.isEmpty())
        return true;
    // The saved copies serve only the first backup of this operation; every later save reads the
    // live maps.
    const bool useAlternate = usesAlternateTarget() && !alternateUsed_;
    if (useAlternate)
        alternateUsed_ = true;
    // The parts follow a fixed order (pixels, effect map, paint mask), which restoreBackup reads
    // back in the same order.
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

namespace {

bool fitsInside(const ClipRect& r, int width, int height)
{
    // Edges are half-open: right and bottom may equal the size. It is called only with non-empty
    // rectangles.
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
}

} // namespace

bool BackupLayerPicOp::restoreBackup(GStream& stream)
{
    PM::Layer* l = layer();
    if (!l)
        return false;
    ClipRect rect = targetRect();
    const bool sized = changesSize();
    GSize storedSize;
    LayerDeformation storedDeformation;
    if (sized) {
        int32_t w = 0, h = 0;
        // A zero or negative stored size counts as damage, and nothing changes.
        if (!readBigEndian32(stream, w) || !readBigEndian32(stream, h) || w <= 0 || h <= 0 ||
            !storedDeformation.read(stream))
            return false;
        storedSize = GSize(w, h);
        rect = ClipRect(0, 0, w, h);
    }
    PixMapARGB32* effectMap = changesEffectPixMap() ? l->effectPixMap() : nullptr;
    PixChannel* mask = changesPaintMask() ? l->paintMask() : nullptr;
    // Every part is read into storage of its own and checked against its target first: the layer
    // changes only when all parts arrived, so that a failed restore leaves it as it was.
    std::unique_ptr<PixMapARGB32> pixels, effectRows;
    std::unique_ptr<PixChannel> maskRows;
    if (!rect.isEmpty()) {
        // With a size change the pixels replace the whole map, so they are not checked against the
        // present size. The effect map and paint mask are not resized, so they must already hold
        // the rectangle.
        if ((changesPixels() && !sized && !fitsInside(rect, l->width(), l->height())) ||
            (changesEffectPixMap() && (!effectMap || !fitsInside(rect, effectMap->width(), effectMap->height()))) ||
            (changesPaintMask() && (!mask || !fitsInside(rect, mask->width(), mask->height()))))
            return false;
        const GSize rows(rect.width(), rect.height());
        // A failed allocation gives false before the layer is touched.
        try {
            if (changesPixels()) {
                pixels = std::make_unique<PixMapARGB32>(rows);
                if (!readWholeMap(stream, *pixels))
                    return false;
            }
            if (effectMap) {
                effectRows = std::make_unique<PixMapARGB32>(rows);
                if (!readWholeMap(stream, *effectRows))
                    return false;
            }
            if (mask) {
                maskRows = std::make_unique<PixChannel>(rows);
                if (!readWholeMask(stream, *maskRows))
                    return false;
            }
        } catch (const GExNoMemory&) {
            return false;
        }
    }
    if (sized) {
        // release() empties `pixels`, so the copy below skips a map that is now the layer's own.
        if (pixels)
            l->takePixMap(pixels.release()); // the stored map is the whole layer
        else if (!l->pixMap(false)->resize(storedSize))
            return false;
        l->setDeformation(storedDeformation);
    }
    // Copies the whole stored block to the rectangle's corner: for (5,7)-(15,10), a 10×3 block
    // lands at (5,7).
    const GRect whole(GSize(rect.width(), rect.height()));
    const GPoint at(rect.left, rect.top);
    if (pixels)
        l->pixMap(false)->copyRect(*pixels, whole, at);
    if (effectRows)
        effectMap->copyRect(*effectRows, whole, at);
    if (maskRows)
        mask->copyRect(*maskRows, whole, at);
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
    // Uses the layer's present position, looked up on every call.
    return targetRect().offset(l->position().x, l->position().y);
}

bool BackupSelectionPicOp::saveBackup(GStream& stream)
{
    if (!picture_)
        return false;
    const bool useAlternate = usesAlternateTarget() && !alternateUsed_;
    // As with layers, only the first save uses the saved copy of the selection.
    if (useAlternate)
        alternateUsed_ = true;
    return picture_->writeSelectionRect(stream, targetRect(), useAlternate);
}

bool BackupSelectionPicOp::restoreBackup(GStream& stream)
{
    // Restoring always writes into the live selection at the same rectangle.
    return picture_ && picture_->readSelectionRect(stream, targetRect());
}
