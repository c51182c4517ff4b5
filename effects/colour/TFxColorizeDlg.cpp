// The panel of Colorize.
#include "effects/colour/TFxColorizeDlg.h"

#include "effects/colour/FxColorize.h"

#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"


// One caption row comes from build(); the colour button is added by hand with its own click
// handler.
TFxColorizeDlg::TFxColorizeDlg(TForm* owner, FxColorize* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    build(210, 46, {PanelRow::label({59, 16}, 49477)});
    colorButton_ = std::make_unique<TBitBtn>();
    colorButton_->SetParent(this);
    colorButton_->SetBounds(96, 12, 29, 21);
    colorButton_->OnClick = [this](TWinControl*) {
        // The parameter is signed, so it passes through uint32_t into the colour dialog, which
        // starts from the current colour, and its answer is stored back the same way.
        fx_->colour = int32_t(PickColor(uint32_t(int32_t(fx_->colour))));
        showColor();
        ParamsChanged();
    };
}

TFxColorizeDlg::~TFxColorizeDlg() = default;

void TFxColorizeDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    showColor();
}

void TFxColorizeDlg::showColor()
{
    // Kept in swatch_ so that SwatchColor() reports the colour exactly as drawn.
    swatch_ = DisplayColor(uint32_t(int32_t(fx_->colour)));
    TBitmap glyph;
    glyph.SetPixelFormat(pf24bit);
    glyph.SetSize(25, 17);
    for (int y = 0; y < 17; ++y) {
        auto* row = static_cast<uint8_t*>(glyph.ScanLine(y));
        for (int x = 0; x < 25; ++x) {
            // In the 25 x 17 glyph, the swatch fills columns 3 to 21 and rows 2 to 14, which is 19
            // x 13 pixels; the rest is a fixed grey frame.
            const bool inSwatch = x >= 3 && x < 22 && y >= 2 && y < 15;
            const uint32_t c = inSwatch ? swatch_ : 0xF0F0F0u;
            row[3 * x] = uint8_t(c);
            row[3 * x + 1] = uint8_t(c >> 8);
            row[3 * x + 2] = uint8_t(c >> 16);
        }
    }
    colorButton_->SetGlyph(glyph);
}
