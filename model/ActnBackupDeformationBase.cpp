// Keeps the deformation bases of layers whose pixels an action changed, so that undo brings them back.
#include "model/ActnBackupDeformationBase.h"

#include "model/Layer.h"
#include "model/Picture.h"
#include "model/PixMapARGB32.h"
#include "model/UndoStreams.h"

#include "libs/GCL/GTmpFileStream.h"

#include <memory>

GString ActnBackupDeformationBaseWrapper::name() const
{
    return wrapped_ ? wrapped_->name() : GString();
}

bool ActnBackupDeformationBaseWrapper::buildOps()
{
    return addAction(new ActnBackupDeformationBase(picture_, wrapped_));
}

ActnBackupDeformationBase::~ActnBackupDeformationBase()
{
    delete backup_;
}

bool ActnBackupDeformationBase::prepare()
{
    if (!wrapped_ || !picture_)
        return false;
    if (prepared_)
        return true;
    // Most layers are not deformed: only when one of the changed layers has a base is a stream
    // needed, so that long histories do not hold a temporary file per action for nothing.
    bool anyBase = false;
    for (const auto& [index, change] : wrapped_->layersChanges()) {
        if (!change.pixelsChanged)
            continue;
        PM::Layer* l = picture_->layer(index);
        if (!l)
            return false;
        anyBase = anyBase || l->deformationBase() != nullptr;
    }
    if (anyBase) {
        std::unique_ptr<GTmpFileStream> stream = newTmpStream();
        if (!stream)
            return false;
        for (const auto& [index, change] : wrapped_->layersChanges()) {
            if (!change.pixelsChanged)
                continue;
            PM::Layer* l = picture_->layer(index);
            PixMapARGB32* base = l->deformationBase();
            if (!writeByte(*stream, base ? 1 : 0))
                return false;
            if (base && (!base->writeToStream(*stream) || !l->deformation().write(*stream)))
                return false;
        }
        backupBytes_ = stream->tell();
        backup_ = stream.release();
    }
    prepared_ = true;
    return true;
}

bool ActnBackupDeformationBase::toggle()
{
    if (!wrapped_ || !prepared_ || (backup_ && !backup_->seek(0, 0)))
        return false;
    bool handled = false;
    for (const auto& [index, change] : wrapped_->layersChanges()) {
        if (!change.pixelsChanged)
            continue;
        PM::Layer* l = picture_->layer(index);
        if (!l)
            return false;
        if (done_) {
            uint8_t hasBase = 0; // without a stream no changed layer had a base
            if (backup_ && !readByte(*backup_, hasBase))
                return false;
            if (hasBase == 1) {
                auto base = std::make_unique<PixMapARGB32>(GSize(1, 1));
                LayerDeformation deformation;
                if (!base->readFromStream(*backup_) || !deformation.read(*backup_))
                    return false;
                l->setDeformationBase(base.release());
                l->setDeformation(deformation);
            }
        } else {
            l->setDeformationBase(nullptr);
            LayerDeformation plain;
            const ClipRect r = l->rect();
            plain.setFromRect(GRect(r.left, r.top, r.right, r.bottom));
            l->setDeformation(plain);
        }
        handled = true;
    }
    if (!handled)
        return false;
    done_ = !done_;
    return true;
}
