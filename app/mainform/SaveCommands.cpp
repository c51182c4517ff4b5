// The File menu's Save and Save as.
#include "app/mainform/MainForm.h"

#include "canvas/frame/PicFrame.h"
#include "imageio/service/LoaderSrv.h"
#include "model/picture/Picture.h"

void TMainForm::FileSaveItemClick()
{
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    // A layout picture is saved by closing its window, whose question takes over.
    if (IsDVDLayoutPictureActive()) {
        FileClose1Execute();
        return;
    }
    const int result = SavePicture(*picture, true);
    if (result == kLoadFailed || result == kLoadVariantNotSupported)
        ShowSaveError();
    frame->UpdateCaption();
}

void TMainForm::FileSaveAsItemClick()
{
    TPicFrame* frame = ActivePictureFrame();
    PM::Picture* picture = frame ? frame->GetPicture() : nullptr;
    if (!picture)
        return;
    const int result = SavePictureAs(*picture);
    if (result == kLoadFailed || result == kLoadVariantNotSupported)
        ShowSaveError();
    frame->UpdateCaption();
}
