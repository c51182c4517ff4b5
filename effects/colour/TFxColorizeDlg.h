// The panel of Colorize: a button that shows the dye colour and opens the colour dialog.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class FxColorize;
class TBitBtn;

class TFxColorizeDlg : public InternEffectPanel {
public:
    TFxColorizeDlg(TForm* owner, FxColorize* effect);
    ~TFxColorizeDlg() override;

    void UpdateControls() override;
    TBitBtn* ColorButton() const { return colorButton_.get(); }
    // The swatch's colour as drawn (0x00RRGGBB, through the display tables).
    uint32_t SwatchColor() const { return swatch_; }

private:
    void showColor();

    FxColorize* fx_;
    std::unique_ptr<TBitBtn> colorButton_;
    uint32_t swatch_ = 0;
};
