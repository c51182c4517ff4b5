// The undo steps of a text object's text and of an object's rotation centre.
#include "model/undo/actions/ActnTextAndCentre.h"

#include "model/picture/Picture.h"
#include "model/text/TextObject.h"
#include "model/text/TextTag.h"

#include "libs/GCL/GStringTable.h"

PM::RotationCentreHolder::~RotationCentreHolder() = default;

// Both run lists are deep-copied with cloneList, so the caller keeps and frees its own; the
// destructor frees the copies. prepare fails if either copy is null.
ActnChangeTextLayer::ActnChangeTextLayer(PM::Picture* picture, int index, const TextTag* oldText,
                                         const TextEffectSettings& oldSettings, const TextTag* newText,
                                         const TextEffectSettings& newSettings)
    : PictureAction(picture), index_(index), oldText_(TextTag::cloneList(oldText)), newText_(TextTag::cloneList(newText)),
      oldSettings_(oldSettings), newSettings_(newSettings)
{
}

namespace {

TextEffectSettings presentSettings(PM::Picture* picture, int index)
{
    // A missing picture, or a layer at index that is not a TextObject, yields default settings.
    const auto* text = picture ? dynamic_cast<const TextObject*>(picture->layer(index)) : nullptr;
    return text ? text->settings() : TextEffectSettings();
}

} // namespace

// The object's settings are read twice, at construction, so undo and redo both restore the
// settings it had then.
ActnChangeTextLayer::ActnChangeTextLayer(PM::Picture* picture, int index, const TextTag* oldText,
                                         const TextTag* newText)
    : ActnChangeTextLayer(picture, index, oldText, presentSettings(picture, index), newText,
                          presentSettings(picture, index))
{
}

ActnChangeTextLayer::~ActnChangeTextLayer()
{
    TextTag::deleteList(oldText_);
    TextTag::deleteList(newText_);
}

GString ActnChangeTextLayer::name() const
{
    return LoadRStrG(50300);
}

bool ActnChangeTextLayer::toggle()
{
    // When not done, run(false) applies the new runs; when done, run(true) restores the old ones.
    // done_ flips only if run succeeds.
    if (!run(done_))
        return false;
    done_ = !done_;
    return true;
}

bool ActnChangeTextLayer::run(bool reverse)
{
    // The layer is looked up again on every run, so the call fails if the layer at index_ is no
    // longer a text object.
    auto* text = picture_ ? dynamic_cast<TextObject*>(picture_->layer(index_)) : nullptr;
    if (!text || !oldText_ || !newText_)
        return false;
    if (reverse)
        text->setContent(oldText_, oldSettings_);
    else
        text->setContent(newText_, newSettings_);
    return true;
}

OperationTargetRects ActnChangeTextLayer::operationTargetRects() const
{
    // The whole picture's rectangle is reported, not just the text's bounds.
    return {{TargetLayer, picture_ ? picture_->rect() : ClipRect()}};
}

LayersChanges ActnChangeTextLayer::layersChanges() const
{
    return {{index_, {picture_ ? picture_->rect() : ClipRect(), true}}};
}

GString ActnObjDefMoveRefPoint::name() const
{
    return LoadRStrG(50376);
}

bool ActnObjDefMoveRefPoint::toggle()
{
    if (!overlay_)
        return false;
    // Undo restores the before mode and position; redo sets the after ones.
    if (done_)
        overlay_->setRotationCentre(modeBefore_, before_);
    else
        overlay_->setRotationCentre(modeAfter_, after_);
    done_ = !done_;
    return true;
}

OperationTargetRects ActnObjDefMoveRefPoint::operationTargetRects() const
{
    // The bounds are asked for at call time, so they follow the overlay's present deformation.
    return {{TargetOverlay, overlay_ ? overlay_->deformationBounds() : ClipRect()}};
}
