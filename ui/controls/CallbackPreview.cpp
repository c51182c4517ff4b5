/*
 * Lets a host draw the picture through a plain function called once per bitmap row. Start makes
 * the bitmap 32-bit at the control's size and renders it. While active, each resize follows the
 * control's size and renders again. Stop clears only the flag.
 */
#include "ui/controls/CallbackPreview.h"

TCallbackPreview::TCallbackPreview()
{
    OnResize = [this](TWinControl* sender) { FormResize(sender); };
    IncrementalDisplay = true;
}

void TCallbackPreview::Start()
{
    FActive = true;
    Bitmap()->SetPixelFormat(pf32bit);
    Bitmap()->SetSize(Width(), Height());
    Render();
}

void TCallbackPreview::Stop()
{
    FActive = false;
}

void TCallbackPreview::Render()
{
    RenderRows();
    Repaint();
}

void TCallbackPreview::RenderRows()
{
    // Without a row function there is nothing to render.
    if (!FRowCallback)
        return;
    const int rows = Bitmap()->Height();
    for (int y = 0; y < rows; ++y)
        FRowCallback(y, Bitmap()->ScanLine(y));
}

void TCallbackPreview::FormResize(TWinControl*)
{
    if (!FActive)
        return;
    if (Bitmap()->Width() != Width())
        Bitmap()->SetWidth(Width());
    if (Bitmap()->Height() != Height())
        Bitmap()->SetHeight(Height());
    if (FRowCallback) {
        RenderRows();
        Invalidate();
    }
}
