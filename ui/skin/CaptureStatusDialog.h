// TCaptureStatusDialog: the window that stands while the main window's screen-capture mode runs,
// one large button that ends the mode.
#pragma once
#include "ui/skin/SkinFormKinds.h"

class GcButton;

class TCaptureStatusDialog : public DialogSkinForm {
public:
    // mainWindow owns the dialog; it is centred on it.
    explicit TCaptureStatusDialog(TForm* mainWindow);
    ~TCaptureStatusDialog() override;

    GcButton* GetEndButton() const { return endButton; }

private:
    void endClicked(GcButton*);

    GcButton* endButton = nullptr;
};
