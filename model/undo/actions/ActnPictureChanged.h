// A passing notice that the picture changed outside any recorded action.
#pragma once
#include "model/undo/Action.h"

#include "libs/GCL/GString.h"

// Handed to the action listener so that the windows repaint the whole picture (and rebuild the
// view when the size changed). It is never filed and cannot be toggled.
class ActnPictureChanged : public PictureAction {
public:
    ActnPictureChanged(PM::Picture* picture, bool sizeChanged) : PictureAction(picture), sizeChanged_(sizeChanged) {}

    GString name() const override { return GString(); }
    bool prepare() override { return false; }
    bool toggle() override { return false; }
    bool run(bool) override { return false; }
    OperationTargetRects operationTargetRects() const override;
    LayersChanges layersChanges() const override { return LayersChanges(); }
    bool changesPictureSize() const override { return sizeChanged_; }
    bool changesPaintMask() const override { return false; }

private:
    bool sizeChanged_;
};
