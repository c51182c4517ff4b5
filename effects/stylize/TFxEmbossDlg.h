// The panel of Emboss: the light (direction, colour, intensity, shine, incidence) and the
// properties of the relief (depth, smoothing, reflection).
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class FxEmboss;
class TBitBtn;
class TGroupBox;
class TLabel;

namespace stylize {
class DirectionPair;
}

class TFxEmbossDlg : public InternEffectPanel {
public:
    TFxEmbossDlg(TForm* owner, FxEmboss* effect);
    ~TFxEmbossDlg() override;

    void UpdateControls() override;
    stylize::DirectionPair& Direction() const { return *direction_; }
    TBitBtn* ColorButton() const { return colorButton_.get(); }
    uint32_t SwatchColor() const { return swatch_; }

private:
    FxEmboss* fx_;
    std::unique_ptr<TGroupBox> lightBox_;
    std::unique_ptr<TGroupBox> propBox_;
    std::unique_ptr<stylize::DirectionPair> direction_;
    std::unique_ptr<TBitBtn> colorButton_;
    std::unique_ptr<TLabel> shineLabel_;
    std::unique_ptr<TLabel> reflectionLabel_;
    std::unique_ptr<TLabel> degrees_;
    uint32_t swatch_ = 0;
};
