// The picture's modal-session stack and undo lists: filing, undoing, redoing and trimming actions.
#include "model/picture/Picture.h"

#include "model/undo/actions/ActnBackupDeformationBase.h"
#include "model/picture/Layer.h"
#include "model/undo/ModalSession.h"
#include "model/undo/UserQuestion.h"

#include "libs/GCL/GTmpWaitCursor.h"

#include <memory>

namespace PM {

// ---- modal sessions ----

bool Picture::startDefaultSession()
{
    // The new session is handed over, and startModalSession deletes it on refusal.
    return startModalSession(new DefaultModalSession(this));
}

bool Picture::startModalSession(ModalSession* session)
{
    if (!session)
        return false;
    // Non-modal sessions and a second session of an existing kind are refused and deleted. After
    // false the caller must not use the pointer.
    if (!session->isModal() || findModalSession(session->kind())) {
        delete session;
        return false;
    }
    // The starting size lets endModalSession tell whether the picture's size changed.
    session->setPictureSize(size());
    modalSessions_.push_back(session);
    // The session is already current while start runs. On refusal it is taken out of the stack and
    // the list again before deletion.
    if (session->start()) {
        if (SessionStack* stack = sessionStack())
            stack->add(session);
        return true;
    }
    if (SessionStack* stack = sessionStack())
        stack->remove(session);
    modalSessions_.pop_back();
    delete session;
    return false;
}

bool Picture::endModalSession(int mode)
{
    if (modalSessions_.empty())
        return true;
    ModalSession* p = modalSessions_.back();
    // Mode 2 discards the session's changes, mode 0 may ask the user, and any other mode applies
    // them.
    bool apply = mode != 2;
    if (mode == 0) {
        const GString question = p->endQuestion();
        if (!question.isEmpty()) {
            switch (askYesNoCancel(question)) {
            case QuestionAnswer::Yes:
                apply = true;
                break;
            case QuestionAnswer::No:
                apply = false;
                break;
            case QuestionAnswer::Cancel:
                // Cancel leaves the session open and returns false.
                return false;
            }
        }
    }
    // The session's result action, if any, is what gets filed into the session below.
    PictureAction* result = p->finish(apply, undoOptions_.enabled);
    if (apply)
        modified_ = true;
    modalSessions_.pop_back();
    ModalSession* below = currentModalSession();
    if (result && below) {
        // Wrapping may replace `result` with a wrapper that holds it. If wrapping fails, the
        // result is deleted and not filed.
        if (wrapDeformationBaseBackup(result)) {
            below->undoList().push_back(result);
            if (undoOptions_.redo)
                below->redoList().clear();
            notifyAction(result);
        } else {
            delete result;
        }
    } else {
        delete result;
        if (below) {
            // Without a filed result, the whole picture is redrawn, and the notice says whether
            // the size differs from the size recorded at start.
            invalidate(rect());
            notifyPictureChanged(!(size() == p->pictureSize()));
        }
    }
    if (SessionStack* stack = sessionStack())
        stack->remove(p);
    delete p;
    // The session's own lists went with it; the result may have joined the list below.
    recountUndo();
    return true;
}

ModalSession* Picture::currentModalSession() const
{
    return modalSessions_.empty() ? nullptr : modalSessions_.back();
}

ModalSession* Picture::findModalSession(uint8_t kind) const
{
    for (ModalSession* s : modalSessions_) {
        if (s->kind() == kind)
            return s;
    }
    return nullptr;
}

// ---- undo ----

void Picture::recountUndo()
{
    // Counts the lists of every session on the stack, not just the current one, so limits apply to
    // the whole history.
    int steps = 0;
    int64_t bytes = 0;
    for (ModalSession* s : modalSessions_) {
        steps += s->undoList().size();
        for (PictureAction* a : s->undoList())
            bytes += a->backupSize();
    }
    undoSteps_ = steps;
    undoBytes_ = bytes;
}

bool Picture::addAction(PictureAction* action)
{
    GTmpWaitCursor waitCursor;
    if (!action)
        return false;
    ModalSession* s = currentModalSession();
    // Every failing path deletes the action, so the caller gives up ownership on the call.
    if (!s || !action->prepare()) {
        delete action;
        return false;
    }
    if (undoOptions_.enabled) {
        // With undo enabled, the first toggle makes the change itself.
        if (!action->toggle()) {
            delete action;
            return false;
        }
        if (!wrapDeformationBaseBackup(action)) {
            // The change cannot be recorded: take it back so that the picture matches its
            // history. Should that fail too, the change stays and the window must show it.
            const bool takenBack = action->toggle();
            if (!takenBack) {
                modified_ = true;
                notifyAction(action);
            }
            delete action;
            return false;
        }
        s->undoList().push_back(action);
        if (undoOptions_.redo)
            s->redoList().clear();
        recountUndo();
    } else if (!action->run(false)) {
        delete action;
        return false;
    }
    modified_ = true;
    notifyAction(action);
    trimUndoLists();
    if (!undoOptions_.enabled)
        delete action;
    return true;
}

bool Picture::undo()
{
    GTmpWaitCursor waitCursor;
    ModalSession* s = currentModalSession();
    if (!s || !undoOptions_.enabled || s->undoList().empty())
        return false;
    // The newest action goes first. If its toggle fails, it goes back onto the end of the undo
    // list.
    PictureAction* a = s->undoList().takeLast();
    if (!a->toggle()) {
        // Still done: it belongs where it came from.
        s->undoList().push_back(a);
        return false;
    }
    if (undoOptions_.redo)
        s->redoList().push_back(a);
    recountUndo();
    notifyAction(a);
    // Without redo the undone action is no longer needed.
    if (!undoOptions_.redo)
        delete a;
    trimUndoLists();
    return true;
}

bool Picture::redo()
{
    GTmpWaitCursor waitCursor;
    ModalSession* s = currentModalSession();
    if (!s || !undoOptions_.redo || s->redoList().empty())
        return false;
    PictureAction* a = s->redoList().takeLast();
    // A failed redo puts the action back, so both lists stay as they were.
    if (!a->toggle()) {
        s->redoList().push_back(a);
        return false;
    }
    s->undoList().push_back(a);
    recountUndo();
    notifyAction(a);
    trimUndoLists();
    return true;
}

bool Picture::canUndo() const
{
    ModalSession* s = currentModalSession();
    return s && !s->undoList().empty();
}

bool Picture::canRedo() const
{
    ModalSession* s = currentModalSession();
    return s && !s->redoList().empty();
}

GString Picture::undoActionName() const
{
    ModalSession* s = currentModalSession();
    return s && !s->undoList().empty() ? s->undoList().back()->name() : GString();
}

GString Picture::redoActionName() const
{
    ModalSession* s = currentModalSession();
    return s && !s->redoList().empty() ? s->redoList().back()->name() : GString();
}

bool Picture::setUndoOptions(const UndoOptions& options)
{
    undoOptions_ = options;
    trimUndoLists();
    return true;
}

void Picture::trimUndoLists()
{
    recountUndo();
    // The bottom sessions lose their oldest actions first.
    for (ModalSession* s : modalSessions_) {
        while (!s->undoList().empty()) {
            const bool stepsOk = !undoOptions_.limitSteps || undoSteps_ <= undoOptions_.maxSteps;
            // Rounds down to whole MiB: 5 MiB plus one byte counts as 5 and passes a limit of 5.
            const bool bytesOk = !undoOptions_.limitSize || (undoBytes_ >> 20) <= undoOptions_.maxMiB;
            if (stepsOk && bytesOk)
                return;
            PictureAction* oldest = s->undoList().takeFirst();
            // Adjusts the totals locally, so that no full recount runs for each removed action.
            undoSteps_ -= 1;
            undoBytes_ -= oldest->backupSize();
            delete oldest;
        }
    }
}

bool Picture::wrapDeformationBaseBackup(PictureAction*& action)
{
    if (!action)
        return false;
    bool pixelsChanged = false;
    // Wrapping is only needed when some layer's pixels changed. Otherwise the action stays as it
    // is.
    for (const auto& [index, change] : action->layersChanges())
        pixelsChanged = pixelsChanged || change.pixelsChanged;
    if (!pixelsChanged)
        return true;
    auto wrapper = std::make_unique<ActnBackupDeformationBaseWrapper>(this, action);
    // On failure the unique_ptr frees the wrapper and the caller's action pointer is left
    // unchanged.
    if (!wrapper->prepare() || !wrapper->toggle() || !wrapper->addAction(action))
        return false;
    action = wrapper.release();
    return true;
}

} // namespace PM
