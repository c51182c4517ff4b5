// The modal sessions of a picture: effect, paint, text, crop and task-assistant page.
#include "canvas/session/ModalSessions.h"

#include "canvas/PictureWindow.h"
#include "canvas/Shell.h"
#include "canvas/session/ControlRules.h"
#include "canvas/tools/SelLassoToolMode.h"
#include "canvas/tools/TextToolMode.h"
#include "canvas/tools/ToolModeSrv.h"
#include "ui/Config.h"
#include "model/picture/Effect.h"
#include "model/picture/EffectHooks.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "model/pixels/Selection.h"
#include "canvas/brush/Brush.h"
#include "canvas/tools/CropToolMode.h"
#include "model/undo/actions/ActnPictureGeometry.h"
#include "model/undo/actions/ActnEffectModalSessionResult.h"
#include "model/undo/actions/ActnModalSessionResult.h"
#include "model/undo/actions/ActnPaintModalSessionResult.h"
#include "model/undo/UndoStreams.h"
#include "model/undo/ops/PicOpDrawLine.h"

#include "libs/GCL/GExNoMemory.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpFileStream.h"

#include <memory>

namespace PM {

EffectModalSession::EffectModalSession(Layer* layer, bool paintMode, int effectId, int preset)
    : layer_(layer), paintMode_(paintMode), effectId_(effectId), preset_(preset)
{
}

// finish frees the backup and nulls the pointer, so this covers a session destroyed without
// finishing.
EffectModalSession::~EffectModalSession()
{
    delete selectionBackup_;
}

namespace {

// Without an active window nothing happens.
void updateActiveCaption()
{
    if (PictureWindow* window = Shell::activeWindow())
        window->updateCaption();
}

} // namespace

// Each step must succeed before the next: the effect is made, and the selection is written to a
// temporary stream and rewound before the effect is attached. A failure therefore leaves the layer
// untouched, and the unique_ptrs free what was made. The session keeps the stream only after the
// attach.
bool EffectModalSession::start()
{
    EffectHooks* hooks = effectHooks();
    Picture* picture = layer_ ? layer_->picture() : nullptr;
    if (!hooks || !picture || !picture->selection())
        return false;
    std::unique_ptr<Effect> effect(hooks->createEffect(effectId_, preset_));
    if (!effect)
        return false;
    std::unique_ptr<GTmpFileStream> backup = newTmpStream();
    if (!backup || !picture->selection()->writeToStream(*backup) || !backup->seek(0, 0))
        return false;
    // The layer deletes the effect when it cannot take it.
    if (!layer_->attachEffect(effect.release(), paintMode_))
        return false;
    selectionBackup_ = backup.release();
    updateActiveCaption();
    // An identity effect leaves the pixels as they are, so only other effects render the whole
    // layer now.
    if (!layer_->effect()->isIdentity()) {
        layer_->renderEffectInRect(GRect(0, 0, layer_->width(), layer_->height()));
        if (PictureWindow* window = Shell::activeWindow())
            window->invalidateAll();
    }
    return true;
}

GString EffectModalSession::caption() const
{
    return LoadRStrG(49421);
}

PictureAction* EffectModalSession::finish(bool apply, bool keepUndo)
{
    Picture* picture = layer_ ? layer_->picture() : nullptr;
    Effect* effect = layer_ ? layer_->effect() : nullptr;
    // Without a picture or an attached effect nothing ends: the backup stays until the destructor
    // and the tool mode is not popped.
    if (!picture || !effect)
        return nullptr;
    PictureAction* result = nullptr;
    // An undo step is made only when applied with undo on; a step that cannot prepare is dropped.
    if (apply && keepUndo) {
        auto* action = new ActnEffectModalSessionResult(picture, layer_->index(), this, selectionBackup_);
        if (action->prepare())
            result = action;
        else
            delete action;
    }
    if (apply) {
        GString event;
        // The usage event carries the effect id in three digits: effect 7 gives FxApplied007.
        event.format("FxApplied%03d", int(effect->effectId()));
        Shell::countUsage(event);
        // The painting effect also tells which of its presets was in use.
        if (effect->effectId() == 47) {
            event.format("PenvaraApplied%03d", effect->selectedPreset());
            Shell::countUsage(event);
        }
    } else if (selectionBackup_ && selectionBackup_->seek(0, 0)) {
        // The selection comes back whole or not at all.
        try {
            bool ok = false;
            Selection before(*selectionBackup_, ok);
            // The saved selection is used only when it reads back and has the current selection's
            // size.
            if (ok && before.size() == picture->selection()->size() && picture->selection()->assign(before))
                picture->selection()->updateBounds();
        } catch (const GExNoMemory&) {
        }
    }
    // Teardown runs for apply and discard alike, in this order: backup freed, effect panel
    // emptied, effect detached (kept when applied), whole picture invalidated, caption refreshed,
    // tool mode popped.
    delete selectionBackup_;
    selectionBackup_ = nullptr;
    Shell::setEffectPanelObject(nullptr);
    layer_->detachEffect(apply, keepPaintLayer_, true);
    picture->invalidate(picture->rect());
    updateActiveCaption();
    Shell::popToolMode();
    return result;
}

bool EffectModalSession::disablesControl(ControlID id) const
{
    if (inControls(id, {{0, 4}, {7, 9}, {15, 22}, {28, 28}, {30, 30}, {35, 35}, {38, 38}, {42, 56}, {61, 85},
                        {89, 89}, {97, 97}, {104, 106}, {116, 116}, {119, 121}}))
        return true;
    // Selection tools and commands only while the effect works on an object.
    const bool onObject = layer_ && layer_->index() != 0;
    return onObject && inControls(id, {{11, 14}, {86, 88}, {90, 94}});
}

PaintModalSession::PaintModalSession(Layer* layer, int effectId, Brush* brush, const GString& actionName,
                                     uint8_t mixOp, int transparency)
    : layer_(layer), effectId_(effectId), brush_(brush), actionName_(actionName), mixOp_(mixOp),
      transparency_(transparency)
{
}

bool PaintModalSession::start()
{
    EffectHooks* hooks = effectHooks();
    if (!hooks || !layer_ || !layer_->picture())
        return false;
    // The stroke is emptied first so that finish measures only the points of this session.
    layer_->picture()->stroke().clear();
    if (hooks->hasEffectSession()) {
        // The stroke paints into the running effect; the copy lets that session be undone.
        (void)layer_->backupPaintState();
        return true;
    }
    // Otherwise the stroke's own effect is made with preset -1 and attached in paint mode; the
    // results of setting its mix are not checked.
    Effect* effect = hooks->createEffect(effectId_, -1);
    // The layer deletes the effect when it cannot take it.
    if (!effect || !layer_->attachEffect(effect, true))
        return false;
    (void)layer_->setFxMixOp(mixOp_);
    (void)layer_->setFxMixTransparency(transparency_);
    // This flag tells finish to detach the effect rather than drop the paint backup made in the
    // other branch.
    attachedEffect_ = true;
    return true;
}

// apply is never read: an attached effect is always detached as applied.
PictureAction* PaintModalSession::finish(bool, bool keepUndo)
{
    Picture* picture = layer_ ? layer_->picture() : nullptr;
    if (!picture)
        return nullptr;
    PictureAction* result = nullptr;
    BrushStroke& stroke = picture->stroke();
    if (keepUndo && brush_) {
        // The area every recorded segment could have touched, in picture coordinates.
        const ClipRect dirty = strokeBrushAlongPoints(stroke, *brush_, layer_->effect()).intersected(layer_->rect());
        // A stroke that touched nothing inside the layer leaves no undo step.
        if (!dirty.isEmpty()) {
            auto* action = new ActnPaintModalSessionResult(picture, layer_->index(), dirty, actionName_);
            if (action->prepare())
                result = action;
            else
                delete action;
        }
    }
    stroke.clear();
    if (attachedEffect_) {
        Shell::setEffectPanelObject(nullptr);
        layer_->detachEffect(true, false, true);
    } else {
        layer_->discardPaintStateBackup();
    }
    return result;
}

// Needs the text tool.
GString TextToolModalSession::caption() const
{
    return LoadRStrG(50365);
}

bool TextToolModalSession::start()
{
    // A missing picture also refuses the start.
    if (!tool_ || !picture_)
        return false;
    Shell::showToolOkCancel(LoadRStrG(50350), LoadRStrG(50352));
    return true;
}

PictureAction* TextToolModalSession::finish(bool apply, bool keepUndo)
{
    // The buttons go in any case; the step itself comes from the tool's finishEditing.
    Shell::hideToolOkCancel();
    return tool_ ? tool_->finishEditing(apply, keepUndo) : nullptr;
}

bool TextToolModalSession::disablesControl(ControlID id) const
{
    // The tool buttons (9-26) and their bar (29) stay on: another tool is the way out of the edit.
    return !inControls(id, {{9, 26}, {29, 29}, {32, 33}, {57, 57}, {98, 103}});
}

bool CropModalSession::start()
{
    Shell::showToolOkCancel(LoadRStrG(50387), LoadRStrG(50386));
    return true;
}

GString CropModalSession::caption() const
{
    return LoadRStrG(49300);
}

PictureAction* CropModalSession::finish(bool apply, bool keepUndo)
{
    Shell::hideToolOkCancel();
    // The tool leaves its session even on discard, before any check can return.
    if (tool_)
        tool_->endSession(picture_);
    if (!apply || !tool_ || !picture_)
        return nullptr;
    // The rectangle as the tool holds it: the crop itself keeps only its part inside the picture.
    const GRect r = tool_->cropRect();
    // Only an empty rectangle or one lying wholly outside the picture is refused: with a 100 by 80
    // picture, (-20, 10, 30, 50) passes because right 30 > 0, while a left of 100 or more fails.
    if (r.isEmpty() || r.right <= 0 || r.bottom <= 0 || r.left >= picture_->width() || r.top >= picture_->height())
        return nullptr;
    auto* action = new (std::nothrow) ActnCropPicture(picture_, ClipRect(r.left, r.top, r.right, r.bottom));
    const bool done = action && action->prepare() && (keepUndo ? action->toggle() : action->run(false));
    // The action is returned only as a recorded step; otherwise it is freed and null is returned.
    if (!done || !keepUndo) {
        delete action;
        return nullptr;
    }
    return action;
}

GString CropModalSession::endQuestion()
{
    return LoadRStrG(50388);
}

bool CropModalSession::disablesControl(ControlID id) const
{
    // The same controls stay on as in the lasso session.
    return !inControls(id, {{32, 33}, {57, 57}, {98, 103}, {125, 125}});
}

TutorPageModalSession::TutorPageModalSession(Picture* picture, uint8_t pageId)
    : picture_(picture), pageId_(pageId)
{
}

TutorPageModalSession::~TutorPageModalSession()
{
    // A page whose session goes without finishing (its picture closed under an effect the page
    // had opened) must not stay in the panel with nothing behind it.
    if (shown_) {
        if (pageId_ == 5 || pageId_ == 11)
            Shell::hideTutorForm(pageId_, false);
        Shell::showTutorPage(0);
    }
    delete backup_;
}

namespace {

// What a page's session sets up: an effect in a tool mode, or a tool mode alone (effect 0).
struct PageJob {
    int toolMode;
    int effectId;
    int preset;
};

// Pages 1 to 19; pages 5, 11, 18 and 19 have none here (tool mode 0).
const PageJob pageJobs[19] = {
    {101, 0, 0}, {4, 41, -1}, {4, 9, -1}, {4, 13, -1}, {0, 0, 0}, {5, 0, 0}, {11, 6, 1}, {11, 22, -1}, {9, 0, 0},
    {104, 0, 0}, {0, 0, 0}, {4, 47, -1}, {4, 18, -1}, {4, 46, -1}, {3, 0, 0}, {3, 0, 0}, {8, 0, 0}, {0, 0, 0}, {0, 0, 0},
};

} // namespace

bool TutorPageModalSession::setUpJob()
{
    // Pages 5 and 11 use a docked form instead of the table; other pages index it by pageId - 1,
    // which start keeps within 0 to 18.
    if (pageId_ == 5 || pageId_ == 11)
        return Shell::showTutorForm(pageId_);
    const PageJob& job = pageJobs[pageId_ - 1];
    if (job.toolMode == 0)
        return true;
    // A page with an effect starts it in its tool mode; otherwise only the tool mode is set.
    if (job.effectId != 0)
        return Shell::startEffect(job.toolMode, job.effectId, job.preset);
    if (!Shell::setToolMode(job.toolMode))
        return false;
    // The lasso page starts with the polygon lasso.
    if (pageId_ == 6)
        if (auto* lasso = dynamic_cast<SelLassoToolMode*>(toolModeSrv() ? toolModeSrv()->current(false) : nullptr))
            lasso->setMagnetic(false);
    return true;
}

bool TutorPageModalSession::start()
{
    // Page 0, a page past 19 or no active window refuses the start.
    if (!picture_ || pageId_ == 0 || pageId_ > 19 || !Shell::activeWindow())
        return false;
    Shell::maximizeActiveWindow();
    // The whole picture is saved before the page's job changes anything, so discarding can read it
    // back. The session adopts the stream only once the job is set up; otherwise the unique_ptr
    // frees it.
    std::unique_ptr<GTmpFileStream> backup = newTmpStream();
    if (!backup || !picture_->writeToStream(*backup) || !backup->seek(0, 0))
        return false;
    if (!setUpJob())
        return false;
    backup_ = backup.release();
    // shown_ is set first so the destructor can take the page down should the session end without
    // finish.
    shown_ = true;
    Shell::showTutorPage(pageId_);
    // Page 12, whose job runs effect 47, is handed the current layer's effect; the resize pages 18
    // and 19 get the current size.
    if (pageId_ == 12) {
        Layer* layer = picture_->currentLayer();
        Shell::tutorPageEffect(layer ? layer->effect() : nullptr);
    } else if (pageId_ == 18 || pageId_ == 19) {
        Shell::tutorPageSize(picture_->width(), picture_->height());
    }
    GString event;
    // Page 6, for example, counts as Tutor006.
    event.format("Tutor%03d", int(pageId_));
    Shell::countUsage(event);
    return true;
}

GString TutorPageModalSession::caption() const
{
    return LoadRStrG(49241);
}

PictureAction* TutorPageModalSession::finish(bool apply, bool keepUndo)
{
    if (pageId_ == 0 || pageId_ > 19 || !picture_)
        return nullptr;
    // Cleared first, so the destructor will not take the page down again.
    shown_ = false;
    if (pageId_ == 5 || pageId_ == 11)
        Shell::hideTutorForm(pageId_, apply);
    // An applied lasso page turns a nonempty selection into an object, makes layer 1 current and
    // sets tool mode 1.
    if (apply && pageId_ == 6 && picture_->selection() && !picture_->selection()->isEmpty() &&
        picture_->createObjectFromSelection()) {
        picture_->setCurrentLayer(1);
        Shell::setToolMode(1);
    }
    int width = 0, height = 0, placement = 4;
    // A size the page does not give leaves the picture as it is; a discarded page is read back
    // below in any case, so only an applied one is worked out.
    if (apply && (pageId_ == 18 || pageId_ == 19) && Shell::tutorPageResult(width, height, placement) &&
        width > 0 && height > 0) {
        // Page 18 scales the picture; page 19 resizes its canvas at the given placement (4 when
        // the page gives none), filling with the paint color.
        const bool done = pageId_ == 18 ? picture_->scaleNoUndo(GSize(width, height), 2)
                                        : picture_->resizeCanvasNoUndo(GSize(width, height), placement,
                                                                       theConfig.paintColor);
        if (done) {
            picture_->invalidate(picture_->rect());
            Shell::frameCommand(FrameCommand::ViewAll);
        }
    }
    // The caption is read before page 0 replaces the page.
    const GString title = Shell::tutorPageCaption();
    Shell::showTutorPage(0);
    GStream* backup = backup_;
    backup_ = nullptr;
    // On apply the stream passes to the step, or is freed when undo is off; on discard it is read
    // back whole and then freed.
    if (apply) {
        if (!keepUndo || !backup) {
            delete backup;
            return nullptr;
        }
        auto* action = new ActnModalSessionResult(picture_, backup, title + " (" + LoadRStrG(49241) + ")");
        if (!action->prepare()) {
            delete action;
            return nullptr;
        }
        return action;
    }
    if (backup && backup->seek(0, 0) && picture_->readFromStream(*backup))
        picture_->invalidate(picture_->rect());
    delete backup;
    return nullptr;
}

bool TutorPageModalSession::disablesControl(ControlID id) const
{
    // The assistant's own rules, plus these ranges.
    return tutorDisables(id) ||
           inControls(id, {{0, 4}, {7, 8}, {42, 45}, {47, 49}, {61, 63}, {106, 106}, {116, 116}, {120, 120}});
}

bool TutorPageModalSession::hidesControl(ControlID id) const
{
    return tutorHides(id) || inControls(id, {{33, 33}, {38, 38}, {41, 41}, {123, 123}});
}

} // namespace PM
