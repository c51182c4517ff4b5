// The undo steps of a text object's text and of the rotation centre of an object being deformed.
#pragma once
#include "model/text/TextEffectSettings.h"
#include "model/undo/Action.h"

#include "libs/GCL/GString.h"
#include "libs/GCL/P2D.h"

#include <cstdint>

class TextTag;

namespace PM {

// What the deformation overlay offers for moving an object's rotation centre.
class RotationCentreHolder {
public:
    virtual ~RotationCentreHolder();
    // The mode byte is the overlay's own; it is only handed back.
    virtual void setRotationCentre(uint8_t mode, const P2D& position) = 0;
    // The bounding rectangle of the deformed object's present deformation.
    virtual ClipRect deformationBounds() const = 0;
};

} // namespace PM

// Gives the text object at index its new runs and settings block (colour, alignment, shadow,
// bevel), and the old ones when undone. Keeps copies of both.
class ActnChangeTextLayer : public PictureAction {
public:
    ActnChangeTextLayer(PM::Picture* picture, int index, const TextTag* oldText, const TextEffectSettings& oldSettings,
                        const TextTag* newText, const TextEffectSettings& newSettings);
    // A change of the runs alone: the object's present settings stand on both sides.
    ActnChangeTextLayer(PM::Picture* picture, int index, const TextTag* oldText, const TextTag* newText);
    ~ActnChangeTextLayer() override;

    GString name() const override;
    bool prepare() override { return oldText_ && newText_; }
    bool toggle() override;
    bool run(bool reverse) override;
    OperationTargetRects operationTargetRects() const override;
    LayersChanges layersChanges() const override;
    bool changesPictureSize() const override { return false; }
    bool changesPaintMask() const override { return false; }

private:
    int index_;
    TextTag* oldText_;
    TextTag* newText_;
    TextEffectSettings oldSettings_;
    TextEffectSettings newSettings_;
};

// Moves the rotation centre of the overlay (the overlay's, not owned) from before to after.
class ActnObjDefMoveRefPoint : public PictureAction {
public:
    ActnObjDefMoveRefPoint(PM::Picture* picture, PM::RotationCentreHolder* overlay, uint8_t modeBefore,
                           const P2D& before, uint8_t modeAfter, const P2D& after)
        : PictureAction(picture), overlay_(overlay), modeBefore_(modeBefore), before_(before), modeAfter_(modeAfter),
          after_(after)
    {
    }
    GString name() const override;
    bool prepare() override { return overlay_ != nullptr; }
    bool toggle() override;
    bool run(bool) override { return false; }
    OperationTargetRects operationTargetRects() const override;
    LayersChanges layersChanges() const override { return {}; }
    bool changesPictureSize() const override { return false; }
    bool changesPaintMask() const override { return false; }

private:
    PM::RotationCentreHolder* overlay_;
    uint8_t modeBefore_;
    P2D before_;
    uint8_t modeAfter_;
    P2D after_;
};
