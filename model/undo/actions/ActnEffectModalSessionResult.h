// The undo step an applied effect session leaves: the effect's layer rectangle and the selection
// rectangle the session touched, before and after.
#pragma once
#include "model/undo/Action.h"

#include "libs/GCL/GString.h"

class GStream;

namespace PM {
class ModalSession;
}

class ActnEffectModalSessionResult : public BackupPictureAction {
public:
    // Named "<effect name>(Effect)". The rectangles are fixed here: selectionRect unites what the
    // session's own actions did to the selection; layerRect is the painted area of a painted
    // effect, an object's rectangle, or the background's selection bounds (the whole background
    // without a selection). sessionStream holds the selection from before the session; it is read
    // only while preparing and stays the session's.
    ActnEffectModalSessionResult(PM::Picture* picture, int layerIndex, PM::ModalSession* session,
                                 GStream* sessionStream);

    GString name() const override { return name_; }
    GStream* sessionBackupStream() override { return nullptr; }
    bool saveInitialState(GStream& stream) override;
    bool saveCurrentState(GStream& stream) override;
    // Everything is read before anything changes, so a short backup leaves the picture as it was.
    bool restoreState(GStream& stream) override;
    OperationTargetRects operationTargetRects() const override;
    LayersChanges layersChanges() const override;
    bool changesPictureSize() const override { return false; }
    bool changesPaintMask() const override { return false; }

    const ClipRect& layerRect() const { return layerRect_; }
    const ClipRect& selectionRect() const { return selectionRect_; }

private:
    bool writeHeader(GStream& stream) const;

    int layerIndex_;
    PM::ModalSession* session_;
    GStream* sessionStream_;
    GString name_;
    ClipRect layerRect_;
    ClipRect selectionRect_;
};
