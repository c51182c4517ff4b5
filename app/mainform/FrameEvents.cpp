// The main window following its picture windows: the active window, the windows' list in the
// Window menu, zoom requests and the shell's questions about the picture windows.
#include "app/mainform/MainForm.h"

#include "platform/vcl/Menus.h"

TPicFrame* TMainForm::ActivePictureFrame() const
{
    return nullptr;
}

PictureWindow* TMainForm::ActivePictureWindow() const
{
    return nullptr;
}

int TMainForm::PictureWindowCount() const
{
    return 0;
}

bool TMainForm::IsDVDLayoutPictureActive() const
{
    return false;
}

void TMainForm::SyncZoomControlsTo(TPicFrame*)
{
}

void TMainForm::RebuildPictureWindowsMenu()
{
    items[Mi::PicWinsMI]->Clear();
}

void TMainForm::RequestZoom(double zoom)
{
    lastRequestedZoom = zoom;
}

void TMainForm::Zoom100ButtonClick()
{
    RequestZoom(1.0);
}

void TMainForm::ViewAllItemClick()
{
}

void TMainForm::PictureRenamed(PM::Picture&)
{
}

int TMainForm::SavePictureAs(PM::Picture&)
{
    return 2;
}
