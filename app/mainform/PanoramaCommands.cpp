// The panorama command: the dialog builds the row, the main window merges it into a new picture.
#include "app/mainform/MainForm.h"

#include "canvas/frame/PicFrame.h"
#include "dialogs/picture/TMergeImagesDialog.h"
#include "libs/GCL/GStringTable.h"
#include "libs/GCL/GTmpWaitCursor.h"
#include "libs/GUI/GcSystemDialogs.h"
#include "model/picture/Picture.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

namespace {

constexpr int kMsgNoMemory = 50381;

} // namespace

void TMainForm::PicMergeItemClick()
{
    // The task assistant may have the one panorama dialog docked.
    std::unique_ptr<TMergeImagesDialog> dialog = TMergeImagesDialog::Create(this);
    if (!dialog || dialog->ShowModal() != mrOk)
        return;
    MergePanorama(*dialog, false);
}

void TMainForm::MergePanorama(TMergeImagesDialog& dialog, bool maximize)
{
    std::unique_ptr<PM::Picture> merged;
    {
        GTmpWaitCursor wait;
        try {
            merged.reset(PM::Picture::mergePanorama(TMergeImagesDialog::GetImageList(), dialog.CropBox()->Checked()));
        } catch (const std::exception&) {
            merged.reset();
            errorBox(LoadRStrG(kMsgNoMemory));
            return;
        }
    }
    if (!merged)
        return;
    TPicFrame* frame = AddPictureWindow(merged.get());
    if (!frame)
        return;
    merged.release();
    if (maximize)
        frame->SetWindowState(swsMaximized);
    CountUsage("PanoramasCreated");
}
