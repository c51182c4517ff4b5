// The panel of the gradient map: a button showing the gradient that opens the gradient chooser,
// reversal and the key of the pixels.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <array>
#include <cstdint>
#include <memory>

class FxColorGradient;
class TBitBtn;
class TComboBox;

class TFxColorGradientDlg : public InternEffectPanel {
public:
    TFxColorGradientDlg(TForm* owner, FxColorGradient* effect);
    ~TFxColorGradientDlg() override;

    void UpdateControls() override;

    static constexpr int kReverseRow = 2;
    TBitBtn* GradientButton() const { return gradientButton_.get(); }
    TComboBox* ModeBox() const { return modeBox_.get(); }
    // The swatch as last drawn: 128 x 16 pixels 0x00RRGGBB, row by row.
    const uint32_t* Swatch() const { return swatch_; }

private:
    void drawGradient();

    FxColorGradient* fx_;
    std::unique_ptr<TBitBtn> gradientButton_;
    std::unique_ptr<TComboBox> modeBox_;
    uint32_t swatch_[128 * 16] = {};
    bool updating_ = false;
};
