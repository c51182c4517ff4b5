// Undo and redo: the Edit menu's items, their short-cuts and the standard tool bar's buttons.
#include "app/mainform/MainForm.h"

#include "canvas/frame/PicFrame.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "libs/GUI/GcButton.h"
#include "model/picture/Picture.h"

namespace {

// "Undo" or "Redo", with ": " and the next step's lower-cased name when there is one.
GString stepHint(int textId, bool possible, const GString& actionName)
{
    GString hint = LoadRStrG(textId);
    // For example, when a step is possible and its name is "Rotate", the hint becomes the loaded
    // text followed by ": rotate"; otherwise it is the loaded text alone.
    if (possible && !actionName.isEmpty())
        hint += GString(": ") + actionName.toLower();
    return hint;
}

} // namespace

GString TMainForm::UndoHint(PM::Picture* picture)
{
    const bool possible = picture && picture->canUndo();
    // The action name is read only when undo is possible; otherwise an empty string is passed and
    // no suffix is added.
    return stepHint(49969, possible, possible ? picture->undoActionName() : GString());
}

GString TMainForm::RedoHint(PM::Picture* picture)
{
    const bool possible = picture && picture->canRedo();
    return stepHint(50187, possible, possible ? picture->redoActionName() : GString());
}

void TMainForm::UndoItemClick()
{
    UndoOrRedo(true);
}

void TMainForm::RedoItemClick()
{
    UndoOrRedo(false);
}

void TMainForm::UndoOrRedo(bool undo)
{
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    bool done = false;
    {
        // The wait cursor lives only for the undo or redo itself and goes before the window is
        // refreshed.
        GTmpWaitCursor wait;
        done = undo ? picture->undo() : picture->redo();
    }
    // When nothing was undone or redone, the window is not refreshed and nothing is counted.
    if (!done)
        return;
    // The caption and the scroll bars are refreshed after the step, as the resize commands do.
    frame->UpdateCaption();
    frame->UpdateScrollBars();
    CountUsage(undo ? "EditUndos" : "EditRedos");
    UpdateUndoButtons();
}

void TMainForm::UpdateUndoButtons()
{
    PM::Picture* picture = ActivePicture();
    GcButton* undo = buttons[Bt::Undo];
    GcButton* redo = buttons[Bt::Redo];
    // Both buttons must exist; when either is missing, neither is changed.
    if (!undo || !redo)
        return;
    undo->setEnabled(picture && picture->canUndo());
    redo->setEnabled(picture && picture->canRedo());
    undo->setHint(UndoHint(picture));
    redo->setHint(RedoHint(picture));
}
