// The undo step a task-assistant page leaves: the whole picture from before the page's work.
#pragma once
#include "model/undo/Action.h"

#include "libs/GCL/GString.h"

class ActnModalSessionResult : public BackupPictureAction {
public:
    // sessionStream already holds the picture's stream form from before the work; the action
    // owns it from now on.
    ActnModalSessionResult(PM::Picture* picture, GStream* sessionStream, const GString& name)
        : BackupPictureAction(picture), stream_(sessionStream), name_(name) {}
    ~ActnModalSessionResult() override;

    GString name() const override { return name_; }
    GStream* sessionBackupStream() override;
    bool saveInitialState(GStream&) override { return true; }
    bool saveCurrentState(GStream& stream) override;
    bool restoreState(GStream& stream) override;
    OperationTargetRects operationTargetRects() const override;
    LayersChanges layersChanges() const override { return LayersChanges(); }
    bool changesPictureSize() const override { return true; }
    bool changesPaintMask() const override { return false; }

private:
    GStream* stream_;
    GString name_;
};
