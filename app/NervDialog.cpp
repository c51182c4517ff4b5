// The splash form.
#include "app/NervDialog.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/NonClient.h"
#include "platform/vcl/OnScreen.h"
#include "ui/ResourceBitmap.h"

#include <memory>

const char* const TNervDialog::kPictureName = "BMP_SPLASH";

TNervDialog::TNervDialog(TForm* owner) : TForm(owner), panel_(new TCustomPanel), image_(std::make_unique<TImage>())
{
    SetBorderStyle(bsNone);
    SetFormStyle(fsStayOnTop);
    SetColor(clWhite);
    panel_->SetVisible(false);
    panel_->SetParent(this);
    int w = 1, h = 1;
    // Decoded ahead at the program's start when it could be, else now, straight into the bitmap
    // the image shows.
    TBitmap* shown = image_->Bitmap();
    bool read = false;
    if (const std::unique_ptr<TBitmap> ahead = ResourceBitmapAhead::take(kPictureName)) {
        shown->Swap(*ahead);
        read = true;
    } else {
        read = loadResourceBitmapInto(kPictureName, *shown);
    }
    if (read) {
        w = shown->GetWidth();
        h = shown->GetHeight();
    }
    image_->SetBounds(0, 0, w, h);
    image_->SetParent(this);
    const TRect screen = GetWorkArea();
    SetBounds(screen.Left + (screen.Width() - w) / 2, screen.Top + (screen.Height() - h) / 2, w, h);
}

bool TNervDialog::ShowOnScreen(int maxMs)
{
    // The memory its picture is painted into on the screen is brought in while the window
    // system shows the window, and the picture goes there straight (no back buffer first).
    (void)pmvcl::bringInScreenMemoryAhead(this);
    Show();
    // Painted when the window system exposes it, once, straight onto the screen: a paint before
    // then would be thrown away, and nothing is shown until it comes.
    return pmvcl::waitUntilOnScreen(this, maxMs);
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
