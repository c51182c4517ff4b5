// The panel of Barrel/Pincushion Correction: the strength, the border option and the background
// colour on a swatch button.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class FxBarrelPin;
class TBitBtn;
class TLabel;

class TFxBarrelPinDlg : public InternEffectPanel {
public:
    TFxBarrelPinDlg(TForm* owner, FxBarrelPin* effect);
    ~TFxBarrelPinDlg() override;

    void UpdateControls() override;
    TBitBtn* BackButton() const { return backButton_.get(); }
    // The display colour the swatch shows now (0x00RRGGBB).
    uint32_t SwatchColor() const { return swatch_; }

private:
    FxBarrelPin* fx_;
    std::unique_ptr<TLabel> background_;
    std::unique_ptr<TBitBtn> backButton_;
    uint32_t swatch_ = 0;
};
