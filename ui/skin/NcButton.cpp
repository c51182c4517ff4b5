// Non-client buttons: skin-phase buttons and the menu bar's text buttons.
#include "ui/skin/NcButton.h"

#include "libs/GUI/GBitmap.h"
#include "libs/GUI/SkinModel.h"
#include "platform/vcl/Graphics.h"

// With a null set, setPhases changes nothing, so the button keeps no phases and a 0 x 0 size. Draw
// then returns at once and contains never matches.
NcGcButton::NcGcButton(GButtonPhases* set)
{
    setPhases(set);
}

void NcGcButton::setPhases(GButtonPhases* set)
{
    if (!set)
        return;
    phases = set;
    // The size comes only from phase 0, the normal one. A set without a normal phase gives a 0 x 0
    // button even if its other phases exist.
    const GBitmap* normal = set->phase[0];
    width = normal ? normal->getSize().width : 0;
    height = normal ? normal->getSize().height : 0;
}

void NcGcButton::Draw(TCanvas* canvas, bool, GPoint offset)
{
    if (!visible || !phases || !canvas)
        return;
    // State 0 shows the normal phase, 1 the pressed one (third), 2 the mouse-over one (second).
    static const int phaseOfState[3] = {0, 2, 1};
    // A state outside 0..2 draws the normal phase. A state whose phase is missing also falls back
    // to phase 0, and with no phase 0 nothing is drawn.
    GBitmap* bitmap = phases->phase[phaseOfState[state < 0 || state > 2 ? 0 : state]];
    if (!bitmap)
        bitmap = phases->phase[0];
    if (bitmap)
        canvas->Draw(x + offset.x, y + offset.y, bitmap);
}

NcTextButton::NcTextButton(const GString& t) : image(std::make_unique<TBitmap>())
{
    // The font is set before setText because setText measures the text with this canvas's font to
    // size the button.
    image->Canvas()->Font->Name = "Arial";
    image->Canvas()->Font->Size = -12;
    image->Canvas()->Font->Style = 0;
    setText(t);
}

NcTextButton::~NcTextButton() = default;

void NcTextButton::setText(const GString& t)
{
    text = t;
    // The button is the text's extent plus a margin on each side. For example, an extent of 30 x
    // 14 with margins 6 and 0 gives a 42 x 14 button, and the bitmap is resized to match.
    const TSize extent = image->Canvas()->TextExtent(text.c_str());
    width = extent.cx + 2 * textMarginX;
    height = extent.cy + 2 * textMarginY;
    image->SetSize(width, height);
}

void NcTextButton::Draw(TCanvas* canvas, bool, GPoint offset)
{
    if (!canvas || width <= 0 || height <= 0)
        return;
    TCanvas* c = image->Canvas();
    c->Brush->Style = bsSolid;
    c->Brush->Color = 0xF0F0F0;
    // The image bitmap is reused on every draw, so it is cleared to the background first.
    c->FillRect(TRect(0, 0, width, height));
    // Pressed and mouse-over both get a grey one-pixel outline. Pressed fills the inside with a
    // highlight colour, while mouse-over fills it with the plain background, so only the outline
    // shows.
    if (state == 1 || state == 2) {
        // A rectangle with corners rounded by a 2 x 2 ellipse: the corner pixels stay background.
        c->Brush->Color = 0xA0A0A0;
        c->FillRect(TRect(0, 0, width, height));
        c->Brush->Color = state == 1 ? 0xFAD2A1 : 0xF0F0F0;
        // A button 2 pixels or less in either direction has no inside, so it stays all outline.
        if (width > 2 && height > 2)
            c->FillRect(TRect(1, 1, width - 1, height - 1));
        for (const TPoint corner : {TPoint(0, 0), TPoint(width - 1, 0), TPoint(0, height - 1),
                                    TPoint(width - 1, height - 1)})
            c->SetPixel(corner.X, corner.Y, 0xF0F0F0);
    }
    // With a clear brush the text is drawn over the fill without a background box of its own. The
    // brush is made solid again for the underline fill below.
    c->Brush->Style = bsClear;
    c->Font->Color = clBlack;
    c->TextOut(textMarginX, textMarginY, text.c_str());
    c->Brush->Style = bsSolid;
    // A negative accessIndex, or one past the end of the text, draws no underline.
    if (accessIndex >= 0 && accessIndex < int(text.length())) {
        // The access key is underlined one pixel below the text's base line.
        const std::string shown = text.c_str();
        // The underline spans from the width of the text before the key character to the width
        // including it. For "File" with index 0, it runs from 6 to 6 plus the width of "F".
        const int from = textMarginX + c->TextWidth(shown.substr(0, std::size_t(accessIndex)));
        const int to = textMarginX + c->TextWidth(shown.substr(0, std::size_t(accessIndex) + 1));
        const int base = textMarginY + c->TextHeight(shown) - 2;
        c->Brush->Color = clBlack;
        c->FillRect(TRect(from, base, to, base + 1));
    }
    // The finished bitmap goes to the target at the button's position plus offset. The same button
    // can therefore draw straight into the window or into a strip bitmap shifted to the strip's
    // origin.
    canvas->Draw(x + offset.x, y + offset.y, image.get());
}
