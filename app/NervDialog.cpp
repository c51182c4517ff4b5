// The splash form.
#include "app/NervDialog.h"

#include "platform/vcl/ExtCtrls.h"

TNervDialog::TNervDialog(TForm* owner) : TForm(owner), panel_(new TCustomPanel)
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(clWhite);
    panel_->SetVisible(false);
    panel_->SetParent(this);
}

TNervDialog::~TNervDialog()
{
    delete panel_;
}

TCustomPanel* TNervDialog::takePanel()
{
    TCustomPanel* taken = panel_;
    panel_ = nullptr;
    return taken;
}
