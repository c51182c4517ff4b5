// The File menu's batch conversion.
#include "app/mainform/MainForm.h"

#include "manage/batch/BatchDialog.h"

void TMainForm::BatchItemClick()
{
    TBatchDialog dialog(this);
    dialog.ShowModal();
}
