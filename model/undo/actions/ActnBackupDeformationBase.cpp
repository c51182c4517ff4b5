// Keeps the deformation bases of layers whose pixels an action changed, so that undo brings them back.
#include "model/undo/actions/ActnBackupDeformationBase.h"

#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/PixMapARGB32.h"
#include "model/undo/UndoStreams.h"

#include "libs/GCL/GTmpFileStream.h"

#include <algorithm>
#include <memory>
#include <vector>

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

bool ActnBackupDeformationBase::changedLayers(std::vector<PM::Layer*>& layers) const
{
    layers.clear();
    for (const auto& [index, change] : wrapped_->layersChanges()) {
        if (!change.pixelsChanged)
            continue;
        PM::Layer* l = picture_->layer(index);
        if (!l)
            return false;
        layers.push_back(l);
    }
    return true;
}

bool ActnBackupDeformationBase::prepare()
{
    if (!wrapped_ || !picture_)
        return false;
    if (prepared_)
        return true;
    std::vector<PM::Layer*> layers;
    if (!changedLayers(layers))
        return false;
    // Most layers are not deformed: only when one of the changed layers has a base is a stream
    // needed, so that long histories do not hold a temporary file per action for nothing.
    const bool anyBase = std::any_of(layers.begin(), layers.end(), [](PM::Layer* l) { return l->deformationBase(); });
    if (anyBase) {
        std::unique_ptr<GTmpFileStream> stream = newTmpStream();
        if (!stream)
            return false;
        for (PM::Layer* l : layers) {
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
    // Every changed layer is found, and on undo every saved base read, before any layer changes,
    // so that a failure leaves all of them as they were.
    struct Saved {
        PM::Layer* layer;
        std::unique_ptr<PixMapARGB32> base;
        LayerDeformation deformation;
    };
    std::vector<PM::Layer*> changed;
    if (!changedLayers(changed))
        return false;
    std::vector<Saved> layers;
    for (PM::Layer* l : changed) {
        Saved saved{l, nullptr, LayerDeformation()};
        if (done_) {
            uint8_t hasBase = 0; // without a stream no changed layer had a base
            if (backup_ && !readByte(*backup_, hasBase))
                return false;
            if (hasBase == 1) {
                saved.base = std::make_unique<PixMapARGB32>(GSize(1, 1));
                if (!saved.base->readFromStream(*backup_) || !saved.deformation.read(*backup_))
                    return false;
            }
        }
        layers.push_back(std::move(saved));
    }
    if (layers.empty())
        return false;
    for (Saved& saved : layers) {
        PM::Layer* l = saved.layer;
        if (done_) {
            if (saved.base) {
                l->setDeformationBase(saved.base.release());
                l->setDeformation(saved.deformation);
            }
        } else {
            l->setDeformationBase(nullptr);
            LayerDeformation plain;
            const ClipRect r = l->rect();
            plain.setFromRect(GRect(r.left, r.top, r.right, r.bottom));
            l->setDeformation(plain);
        }
    }
    done_ = !done_;
    return true;
}
