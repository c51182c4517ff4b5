// The undo step a paint session leaves: the painted rectangle of one layer before and after.
#pragma once
#include "model/undo/Action.h"

#include "libs/GCL/GString.h"

class ActnPaintModalSessionResult : public BackupPictureAction {
public:
    // rect in picture coordinates; during the session the layer's pre-effect source map holds the
    // pixels from before the painting.
    ActnPaintModalSessionResult(PM::Picture* picture, int layerIndex, const ClipRect& rect, const GString& name)
        : BackupPictureAction(picture), layerIndex_(layerIndex), rect_(rect), name_(name) {}

    GString name() const override { return name_; }
    GStream* sessionBackupStream() override { return nullptr; }
    bool saveInitialState(GStream& stream) override;
    bool saveCurrentState(GStream& stream) override;
    bool restoreState(GStream& stream) override;
    OperationTargetRects operationTargetRects() const override;
    LayersChanges layersChanges() const override;
    bool changesPictureSize() const override { return false; }
    bool changesPaintMask() const override { return false; }

private:
    int layerIndex_;
    ClipRect rect_;
    GString name_;
};
