// The File menu's New, Open and Print commands and the save dialog's road, with their dialogs.
#include "app/mainform/MainForm.h"

#include "canvas/frame/PicFrame.h"
#include "dialogs/files/OpenDialogEx.h"
#include "dialogs/files/SaveDialogEx.h"
#include "dialogs/picture/TNewDialog.h"
#include "imageio/service/FileDlgFilter.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "manage/print/TLayoutPrint.h"
#include "model/picture/Picture.h"
#include "ui/Config.h"

#include <memory>

// Builds the name before the dialog opens, then turns the dialog's size, resolution and paper
// colour into a new picture. Usage is counted only when the picture got a window.
void TMainForm::FileNew1Execute()
{
    // The number is used up even when the user cancels.
    const GString name = LoadRStrG(50105) + GString(NextUnnamedNumber());
    TNewDialog dialog(this);
    if (dialog.ShowModal() != mrOk)
        return;
    NewPictureRequest request;
    request.width = dialog.GetWidth();
    request.height = dialog.GetHeight();
    request.dpiX = dialog.GetDpiX();
    request.dpiY = dialog.GetDpiY();
    request.paperColor = dialog.GetPaperColor();
    PM::Picture* picture = MakeNewPicture(request, name);
    if (!picture)
        return;
    // If no window takes the picture, it is still this method's to delete. Once a window holds it,
    // it must not be deleted here.
    if (!AddPictureWindow(picture)) {
        delete picture;
        return;
    }
    CountUsage("CreatedImages");
}

// Does nothing without a loader, since the filter list and the dialog both come from it.
void TMainForm::FileOpen1Execute()
{
    if (!services.loader)
        return;
    OpenFileDlgFilter filter(*services.loader, true);
    OpenDialogEx dialog(true, services.loader);
    dialog.setFilter(filter.filter());
    dialog.setFilterIndex(2);
    dialog.setFolder(theConfig.loadDir);
    bool browser = false;
    // A false result covers both a cancel and the browser button; only the browser flag tells them
    // apart.
    if (!dialog.execute(browser)) {
        // The dialog's browser button: the browser shows the folder the dialog showed.
        if (browser) {
            Invalidate();
            const GFileName folder = dialog.browserFolder();
            ShowImageBrowser(&folder);
        }
        return;
    }
    const GFileNameVector names = dialog.fileNames();
    if (names.empty())
        return;
    // Only the first chosen file's folder is remembered. Each file is then opened in turn, and the
    // return of OpenImageFile is not checked, so one failed file does not stop the rest.
    theConfig.loadDir = names.front().getPath();
    for (const GFileName& name : names)
        OpenImageFile(name);
}

// Returns kLoadFailed without a loader, kLoadCancelled when the dialog is cancelled, and otherwise
// whatever SavePictureToFile returns.
int TMainForm::SavePictureAs(PM::Picture& picture)
{
    if (!services.loader)
        return kLoadFailed;
    SaveFileDlgFilter filter(*services.loader);
    SaveDialogEx dialog(filter);
    const GImageFormat own = GImageFormat(picture.format());
    // The picture's own type is offered only when it is nonzero, the loader can write it and the
    // filter list holds it. Otherwise the configured default type is used, or the first entry when
    // the default is not listed.
    const bool writable = own != 0 && services.loader->canSave(own) && filter.indexOf(own) >= 0;
    if (writable) {
        dialog.setFileName(picture.fileName());
        dialog.setFilterIndex(filter.indexOf(own));
    } else {
        // A name without its extension; the chosen type gives it one.
        const GFileName& name = picture.fileName();
        dialog.setFileName(name.getPath() + name.getName(false));
        const int index = filter.indexOf(GImageFormat(theConfig.defaultSaveFormat));
        dialog.setFilterIndex(index >= 0 ? index : 0);
    }
    dialog.setFolder(theConfig.saveDir);
    if (!dialog.execute())
        return kLoadCancelled;
    const GImageFormat format = filter.formatAt(dialog.getFilterIndex());
    const GFileName chosen = dialog.getFileName();
    // The type and folder are stored before the save runs, so they stay even when the save fails.
    theConfig.defaultSaveFormat = format;
    theConfig.saveDir = chosen.getPath();
    const int result = SavePictureToFile(picture, chosen, format, false, true);
    // Only a finished save goes into the recent files.
    if (result == kLoadDone)
        RememberRecentFile(chosen, false);
    return result;
}

// Prints only when a picture is active, handing that one picture to the layout dialog in
// single-picture mode.
void TMainForm::PrintItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture)
        return;
    TLayoutPrint print(this);
    print.SinglePicture = true;
    print.PendingPicture = picture;
    print.ShowModal();
}

void TMainForm::LayoutPrintItemClick()
{
    TLayoutPrint print(this);
    print.ShowModal();
}

// Opens the layout print with the given file already added.
void TMainForm::OpenLayoutPrintWith(const GString& path)
{
    TLayoutPrint print(this);
    print.AddFiles({path.c_str()});
    print.ShowModal();
}
