// Keeps the deformation bases of layers whose pixels an action changed, so that undo brings them back.
#pragma once
#include "model/undo/Action.h"

#include "libs/GCL/GString.h"

#include <vector>

class GTmpFileStream;
namespace PM {
class Layer;
}

// Filed instead of an action that changed layer pixels: its first child drops the untransformed
// bases of the changed layers (they no longer match), its second child is the action itself.
// Undoing undoes the action and then brings the bases back.
class ActnBackupDeformationBaseWrapper : public CompoundPictureAction {
public:
    // The wrapped action is adopted later with addAction.
    ActnBackupDeformationBaseWrapper(PM::Picture* picture, PictureAction* wrapped)
        : CompoundPictureAction(picture), wrapped_(wrapped) {}

    GString name() const override;
    bool buildOps() override;

private:
    PictureAction* wrapped_;
};

// Saves, when prepared, each changed layer's deformation base and deformation; doing drops the
// bases, undoing puts them back.
class ActnBackupDeformationBase : public PictureAction {
public:
    ActnBackupDeformationBase(PM::Picture* picture, PictureAction* wrapped) : PictureAction(picture), wrapped_(wrapped) {}
    ~ActnBackupDeformationBase() override;

    GString name() const override { return GString(); }
    bool prepare() override;
    bool toggle() override;
    bool run(bool) override { return false; }
    OperationTargetRects operationTargetRects() const override { return OperationTargetRects(); }
    LayersChanges layersChanges() const override { return LayersChanges(); }
    bool changesPictureSize() const override { return false; }
    bool changesPaintMask() const override { return false; }
    int64_t backupSize() const override { return backupBytes_; }

private:
    // The layers whose pixels the wrapped action changes, in index order; false when one is missing.
    bool changedLayers(std::vector<PM::Layer*>& layers) const;

    PictureAction* wrapped_;
    GTmpFileStream* backup_ = nullptr;
    int64_t backupBytes_ = 0;
    bool prepared_ = false;
};
