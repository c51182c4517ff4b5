// The capture status dialog.
#include "ui/skin/CaptureStatusDialog.h"

#include "libs/GCL/GFunctor.h"
#include "libs/GUI/GcButton.h"
#include "libs/GUI/GuiContext.h"

namespace {
constexpr int kClientWidth = 322;
constexpr int kClientHeight = 64;
} // namespace

TCaptureStatusDialog::TCaptureStatusDialog(TForm* mainWindow) : DialogSkinForm(mainWindow, true)
{
    SetFormSize(GSize(kClientWidth + GetNcWidth(false), kClientHeight + GetNcHeight(false)));
    PlaceOnMainWindow();
    SetCaption(guiContext().productTitle(true, true));

    // The whole client area is the button, so a click anywhere in it ends the mode.
    endButton = new GcButton(nullptr);
    endButton->setCaption("Screenshot-Modus beenden");
    endButton->setBounds(0, 0, GetSkinClientWidth(), GetSkinClientHeight());
    endButton->setOnClick(new GFunctor1_void<TCaptureStatusDialog, GcButton*>(this, &TCaptureStatusDialog::endClicked));
    endButton->setParentWindow(this);
}

TCaptureStatusDialog::~TCaptureStatusDialog()
{
    delete endButton;
}

void TCaptureStatusDialog::endClicked(GcButton*)
{
    SetModalResult(mrOk);
}
