// The undo action family: actions over picture operations, compound actions and session backups.
#include "model/undo/Action.h"

#include "model/undo/PicOp.h"
#include "model/undo/UndoStreams.h"

#include "libs/GCL/GString.h"
#include "libs/GCL/GTmpFileStream.h"

Action::~Action() = default;

void PictureActionVector::clear()
{
    // Take the list first: deleting an action must never see itself still listed.
    std::vector<PictureAction*> items;
    items.swap(items_);
    for (PictureAction* a : items)
        delete a;
}

PictureAction* PictureActionVector::takeLast()
{
    if (items_.empty())
        return nullptr;
    PictureAction* a = items_.back();
    items_.pop_back();
    return a;
}

PictureAction* PictureActionVector::takeFirst()
{
    if (items_.empty())
        return nullptr;
    PictureAction* a = items_.front();
    items_.erase(items_.begin());
    return a;
}

// ---- PicOpAction ----

PicOpAction::PicOpAction(PicOp* op) : PictureAction(op ? op->picture() : nullptr), op_(op) {}

PicOpAction::~PicOpAction()
{
    delete backup_;
    delete op_;
}

GString PicOpAction::name() const
{
    return GString("PicOpAction");
}

bool PicOpAction::prepare()
{
    return op_ != nullptr;
}

bool PicOpAction::run(bool reverse)
{
    if (!op_)
        return false;
    return reverse ? op_->undoIt() : op_->doIt();
}

bool PicOpAction::toggle()
{
    if (!op_)
        return false;
    if (op_->isCalcReverse()) {
        if (!run(done_))
            return false;
        done_ = !done_;
        return true;
    }
    if (!backup_) {
        // First toggle: save what the operation will touch, then run it once and for all.
        std::unique_ptr<GTmpFileStream> stream = newTmpStream();
        if (!stream || !op_->saveBackup(*stream))
            return false;
        const int64_t bytes = stream->tell();
        if (!op_->doIt()) {
            // The work may have stopped half-way: what was saved puts the picture back.
            if (stream->seek(0, 0))
                (void)op_->restoreBackup(*stream);
            return false;
        }
        backup_ = stream.release();
        backupBytes_ = bytes;
        done_ = !done_;
        return true;
    }
    // Later toggles swap the present state with the saved one; the operation never runs again.
    std::unique_ptr<GTmpFileStream> present = newTmpStream();
    if (!present || !op_->saveBackup(*present))
        return false;
    const int64_t bytes = present->tell();
    if (!backup_->seek(0, 0) || !op_->restoreBackup(*backup_)) {
        // A backup that failed half-way (the disk gave way while it was read) may have changed
        // part of the picture: the state just saved puts it back.
        if (present->seek(0, 0))
            (void)op_->restoreBackup(*present);
        return false; // the old backup stays, so the toggle can be tried again
    }
    delete backup_;
    backup_ = present.release();
    backupBytes_ = bytes;
    done_ = !done_;
    return true;
}

OperationTargetRects PicOpAction::operationTargetRects() const
{
    OperationTargetRects rects;
    if (op_)
        rects[op_->targetKind()] = op_->affectedRect();
    return rects;
}

LayersChanges PicOpAction::layersChanges() const
{
    LayersChanges changes;
    if (op_)
        changes[op_->layerIndex()] = LayerChanges{op_->affectedRect(), op_->changesPixels()};
    return changes;
}

bool PicOpAction::changesPictureSize() const
{
    return op_ && op_->targetKind() == TargetPicture && op_->changesSize();
}

bool PicOpAction::changesPaintMask() const
{
    return op_ && op_->changesPaintMask();
}

// ---- CompoundPictureAction ----

bool CompoundPictureAction::addAction(PictureAction* child)
{
    if (!child)
        return false;
    children_.push_back(child);
    return true;
}

bool CompoundPictureAction::addOp(PicOp* op)
{
    if (!op)
        return false;
    children_.push_back(new PicOpAction(op));
    return true;
}

bool CompoundPictureAction::prepare()
{
    if (prepared_)
        return true;
    bool ok = buildOps();
    // Every child is asked, even after a failure, so that each can release what it holds.
    for (PictureAction* child : children_) {
        if (!child || !child->prepare())
            ok = false;
    }
    if (!ok) {
        children_.clear();
        return false;
    }
    prepared_ = true;
    return true;
}

bool CompoundPictureAction::toggleChildren()
{
    const int n = children_.size();
    if (!done_) {
        for (int k = 0; k < n; ++k) {
            if (!children_[k]->toggle()) {
                for (int j = k - 1; j >= 0; --j) {
                    if (!children_[j]->toggle())
                        break;
                }
                return false;
            }
        }
    } else {
        for (int k = n - 1; k >= 0; --k) {
            if (!children_[k]->toggle()) {
                for (int j = k + 1; j < n; ++j) {
                    if (!children_[j]->toggle())
                        break;
                }
                return false;
            }
        }
    }
    return true;
}

bool CompoundPictureAction::toggle()
{
    if (!prepared_ || !toggleChildren())
        return false;
    done_ = !done_;
    return true;
}

bool CompoundPictureAction::run(bool reverse)
{
    if (!prepared_)
        return false;
    const int n = children_.size();
    for (int i = 0; i < n; ++i) {
        PictureAction* child = children_[reverse ? n - 1 - i : i];
        if (!child->run(reverse))
            return false;
    }
    return true;
}

OperationTargetRects CompoundPictureAction::operationTargetRects() const
{
    OperationTargetRects result;
    for (PictureAction* child : children_) {
        for (const auto& [target, rect] : child->operationTargetRects())
            result[target].unite(rect);
    }
    return result;
}

LayersChanges CompoundPictureAction::layersChanges() const
{
    LayersChanges result;
    for (PictureAction* child : children_) {
        for (const auto& [index, change] : child->layersChanges()) {
            auto it = result.find(index);
            if (it == result.end()) {
                result.emplace(index, change);
            } else {
                it->second.rect.unite(change.rect);
                it->second.pixelsChanged = it->second.pixelsChanged || change.pixelsChanged;
            }
        }
    }
    return result;
}

bool CompoundPictureAction::changesPictureSize() const
{
    if (!prepared_)
        return false;
    for (PictureAction* child : children_) {
        if (child->changesPictureSize())
            return true;
    }
    return false;
}

bool CompoundPictureAction::changesPaintMask() const
{
    if (!prepared_)
        return false;
    for (PictureAction* child : children_) {
        if (child->changesPaintMask())
            return true;
    }
    return false;
}

int64_t CompoundPictureAction::backupSize() const
{
    int64_t total = 0;
    for (PictureAction* child : children_)
        total += child->backupSize();
    return total;
}

// ---- BackupPictureAction ----

BackupPictureAction::~BackupPictureAction()
{
    delete backup_;
}

bool BackupPictureAction::prepare()
{
    if (prepared_)
        return true;
    GStream* handed = sessionBackupStream();
    if (handed) {
        backup_ = handed;
        backupBytes_ = streamLength(*handed);
    } else {
        std::unique_ptr<GTmpFileStream> stream = newTmpStream();
        if (!stream || !saveInitialState(*stream))
            return false;
        backupBytes_ = stream->tell();
        backup_ = stream.release();
    }
    prepared_ = true;
    done_ = !done_; // the work is already in the picture
    return true;
}

bool BackupPictureAction::toggle()
{
    if (!prepared_)
        return false;
    std::unique_ptr<GTmpFileStream> present = newTmpStream();
    if (!present || !saveCurrentState(*present))
        return false;
    const int64_t bytes = present->tell();
    if (!backup_->seek(0, 0) || !restoreState(*backup_)) {
        // As with a single operation: what was just saved puts a half-restored picture back.
        if (present->seek(0, 0))
            (void)restoreState(*present);
        return false;
    }
    delete backup_;
    backup_ = present.release();
    backupBytes_ = bytes;
    done_ = !done_;
    return true;
}
