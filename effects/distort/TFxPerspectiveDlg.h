// The panel of Perspective: the tilt on an upright bar with its edit, the direction and the
// background colour.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class FxPerspective;
class TBitBtn;
class TLabel;
class TRadioButton;

class TFxPerspectiveDlg : public InternEffectPanel {
public:
    TFxPerspectiveDlg(TForm* owner, FxPerspective* effect);
    ~TFxPerspectiveDlg() override;

    void UpdateControls() override;
    TRadioButton* FrontRadio() const { return front_.get(); }
    TRadioButton* BackRadio() const { return back_.get(); }
    TBitBtn* BackButton() const { return backButton_.get(); }
    uint32_t SwatchColor() const { return swatch_; }

private:
    FxPerspective* fx_;
    std::unique_ptr<TLabel> degrees_;
    std::unique_ptr<TLabel> background_;
    std::unique_ptr<TRadioButton> front_;
    std::unique_ptr<TRadioButton> back_;
    std::unique_ptr<TBitBtn> backButton_;
    uint32_t swatch_ = 0;
    bool settingRadios_ = false;
};
