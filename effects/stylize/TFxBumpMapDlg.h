// The panel of Bump map: the light's position on an upright and a level bar, the beam and the
// relief on four bars, the metallic switch with its light colour.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>
#include <vector>

class FxBumpMap;
class TBitBtn;
class TCheckBox;
class TGroupBox;
class TLabel;
class TMemo;

class TFxBumpMapDlg : public InternEffectPanel {
public:
    TFxBumpMapDlg(TForm* owner, FxBumpMap* effect);
    ~TFxBumpMapDlg() override;

    void UpdateControls() override;
    TCheckBox* MetallicBox() const { return metallicBox_.get(); }
    TBitBtn* ColorButton() const { return colorButton_.get(); }
    TLabel* ColorLabel() const { return colorLabel_.get(); }
    TMemo* Memo() const { return memo_.get(); }
    uint32_t SwatchColor() const { return swatch_; }

private:
    FxBumpMap* fx_;
    std::unique_ptr<TGroupBox> positionBox_;
    std::unique_ptr<TGroupBox> propBox_;
    std::vector<std::unique_ptr<TLabel>> captions_;
    std::unique_ptr<TMemo> memo_;
    std::unique_ptr<TCheckBox> metallicBox_;
    std::unique_ptr<TLabel> colorLabel_;
    std::unique_ptr<TBitBtn> colorButton_;
    uint32_t swatch_ = 0;
    bool updating_ = false;
};
