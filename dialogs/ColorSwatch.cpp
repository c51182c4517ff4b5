// The colour buttons' glyph.
#include "dialogs/ColorSwatch.h"

#include "platform/vcl/Graphics.h"
#include "ui/GammaTables.h"
#include "ui/controls/MyColorDialog.h"

void paintColorSwatch(TBitmap& glyph, std::uint32_t rgb)
{
    // The glyph is resized only when needed; the three fills that follow cover every pixel anyway.
    if (glyph.Width() != 25 || glyph.Height() != 17)
        glyph.SetSize(25, 17);
    TCanvas* canvas = glyph.Canvas();
    canvas->Brush->Color = clBtnFace;
    canvas->FillRect(TRect(0, 0, 25, 17));
    canvas->Brush->Color = clBlack;
    canvas->FillRect(TRect(2, 1, 23, 16));
    // The top byte is dropped, and red and blue trade places because TColor keeps red in its low
    // byte.
    canvas->Brush->Color = TColor(swapRedBlue(applyGammaTables(rgb & 0xFFFFFFu, displayGammaTables())));
    canvas->FillRect(TRect(3, 2, 22, 15));
}
