// The Selection menu's masks: the current object's shape as the selection, and mask files (loading
// a saved mask as the selection, saving the selection).
#include "app/mainform/MainForm.h"

#include "app/mainform/MainTexts.h"
#include "imageio/service/LoaderSrv.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "model/picture/Layer.h"
#include "model/picture/Picture.h"
#include "platform/vcl/FileDialog.h"
#include "ui/Config.h"

#include <vector>

namespace {

// The mask files' one type, named after the product; the file dialog's title by its text.
void setUpMaskDialog(TFileDialog& dialog, int titleId)
{
    dialog.SetCaption(LoadRStrG(titleId).c_str());
    dialog.SetFilter(withProductTitle(49207, false, false).c_str());
    dialog.SetFilterIndex(1);
}

} // namespace

void TMainForm::MaskOfObjItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture || !picture->currentObject())
        return;
    if (picture->selectionFromObject(picture->layerIndexOf(picture->currentObject())))
        CountUsage("SelFromObject");
}

void TMainForm::MaskLoadItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture)
        return;
    TFileDialog dialog(this, TFileDialog::fdOpen);
    setUpMaskDialog(dialog, 49734);
    dialog.SetFolder(theConfig.maskLoadDir.c_str());
    if (!dialog.Execute() || dialog.FileNames().empty())
        return;
    const GFileName file(dialog.FileNames().front().c_str());
    theConfig.maskLoadDir = file.getPath();
    if (picture->loadSelection(file))
        CountUsage("SelLoad");
}

void TMainForm::MaskSaveItemClick()
{
    PM::Picture* picture = ActivePicture();
    if (!picture || !services.loader)
        return;
    TFileDialog dialog(this, TFileDialog::fdSave);
    setUpMaskDialog(dialog, 49737);
    if (!theConfig.maskSaveDir.isEmpty())
        dialog.SetFolder(theConfig.maskSaveDir.c_str());
    dialog.SetFileNameText("*.pam");
    dialog.SetDefaultSuffix("pam");
    if (!dialog.Execute() || dialog.FileNames().empty())
        return;
    const GFileName file(dialog.FileNames().front().c_str());
    theConfig.maskSaveDir = file.getPath();
    // The mask is written under the chosen name with its own extension, ".pam".
    if (!services.loader->saveMask(file, picture))
        errorBox(LoadRStrG(49494));
    CountUsage("SelSave");
}
