// The splash form.
#include "app/NervDialog.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/NonClient.h"
#include "ui/ResourceBitmap.h"

TNervDialog::TNervDialog(TForm* owner) : TForm(owner), panel_(new TCustomPanel), image_(std::make_unique<TImage>())
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(clWhite);
    panel_->SetVisible(false);
    panel_->SetParent(this);
    int w = 1, h = 1;
    if (std::unique_ptr<TBitmap> picture = loadResourceBitmap("BMP_SPLASH")) {
        w = picture->GetWidth();
        h = picture->GetHeight();
        TBitmap* shown = image_->Bitmap();
        shown->SetPixelFormat(pf32bit);
        shown->SetSize(w, h);
        shown->Canvas()->Draw(0, 0, picture.get());
    }
    image_->SetBounds(0, 0, w, h);
    image_->SetParent(this);
    const TRect screen = GetWorkArea();
    SetBounds(screen.Left + (screen.Width() - w) / 2, screen.Top + (screen.Height() - h) / 2, w, h);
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
