// The File menu's Save and Save as.
#include "app/mainform/MainForm.h"

#include "canvas/frame/PicFrame.h"
#include "dialogs/files/SaveDialogEx.h"
#include "dialogs/files/TJPEGWizard.h"
#include "dialogs/files/TSaveObjectsDialog.h"
#include "imageio/service/FileDlgFilter.h"
#include "imageio/service/LoaderSrv.h"
#include "model/picture/Picture.h"
#include "ui/Config.h"

#include <memory>

void TMainForm::FileSaveItemClick()
{
    // Only a frame that holds a picture can be saved; with no frame or no picture the command does
    // nothing, and no caption is updated.
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    // A layout picture is saved by closing its window, whose question takes over.
    if (IsDVDLayoutPictureActive()) {
        // The close question decides whether the layout picture gets saved, so neither SavePicture
        // nor the error box is reached here.
        FileClose1Execute();
        return;
    }
    // With askForCopy set, SavePicture may ask whether to write a copy whose stem ends in "_pm".
    // Answering Cancel returns kLoadCancelled, which shows no error.
    const int result = SavePicture(*picture, true);
    // Only a failed write or an unsupported variant shows the error box; a done or cancelled save
    // stays quiet.
    if (result == kLoadFailed || result == kLoadVariantNotSupported)
        ShowSaveError();
    // The caption is refreshed whatever the result, because the copy question can rename the
    // picture before the write is tried.
    frame->UpdateCaption();
}

void TMainForm::FileSaveAsItemClick()
{
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    // The same two result codes as Save lead to the error box.
    const int result = SavePictureAs(*picture);
    if (result == kLoadFailed || result == kLoadVariantNotSupported)
        ShowSaveError();
    frame->UpdateCaption();
}

void TMainForm::JPEGWizardItemClick()
{
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* active = frame ? frame->GetPicture() : nullptr;
    // Both the wizard and the final write need the loader service, so without it nothing is
    // offered.
    if (!active || !services.loader)
        return;
    // A picture with objects is saved as a flattened copy; the picture keeps its objects.
    std::unique_ptr<PM::Picture> flat;
    PM::Picture* picture = active;
    // With more than one layer, the user is warned first; any answer but Yes ends the command
    // before the wizard opens.
    if (active->layerCount() > 1) {
        {
            TSaveObjectsDialog warning(this);
            if (warning.ShowModal() != mrYes)
                return;
        }
        // The clone belongs to the unique_ptr and is freed on every return, so the active picture
        // keeps its layers even when flattening fails.
        flat.reset(active->clone());
        if (!flat->flatten()) {
            ShowSaveError();
            return;
        }
        picture = flat.get();
    }
    {
        // The wizard is destroyed when its scope closes, before the save dialog opens; any answer
        // but OK ends the command with no caption update.
        TJPEGWizard wizard(this, picture, services.loader);
        if (wizard.ShowModal() != mrOk)
            return;
    }
    SaveFileDlgFilter filter(*services.loader);
    SaveDialogEx dialog(filter, services.loader);
    // The proposed name comes from the active picture, not from the flattened clone.
    dialog.setFileName(active->fileName());
    // This is the filter's position for format 5. A negative index means the filter lacks that
    // format, and the first entry is chosen.
    const int jpeg = filter.indexOf(GImageFormat(5));
    dialog.setFilterIndex(jpeg >= 0 ? jpeg : 0);
    dialog.setFolder(theConfig.saveDir);
    if (dialog.execute()) {
        const GImageFormat format = filter.formatAt(dialog.getFilterIndex());
        const GFileName chosen = dialog.getFileName();
        // The chosen format and folder are stored before the write, so they are kept even if the
        // write fails.
        theConfig.defaultSaveFormat = format;
        theConfig.saveDir = chosen.getPath();
        const int result = services.loader->save(chosen, *picture, format, nullptr);
        if (result == kLoadDone)
            RememberRecentFile(chosen, false);
        else if (result != kLoadCancelled)   // a declined restriction is the user's answer
            ShowSaveError();
    }
    // This point is reached whether or not the save dialog was confirmed, as long as the wizard
    // was accepted.
    frame->UpdateCaption();
    CountUsage("SaveForInternet");
}
