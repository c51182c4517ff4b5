// Saving under a chosen name: the save dialog's road.
#include "app/mainform/MainForm.h"

int TMainForm::SavePictureAs(PM::Picture&)
{
    // Without the save dialog the picture cannot be given a name: "the dialog cannot be made".
    return 2;
}
