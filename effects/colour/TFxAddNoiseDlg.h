// The panel of Add noise: strength and density as bars with edits, and the colour switch.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxAddNoise;

class TFxAddNoiseDlg : public InternEffectPanel {
public:
    TFxAddNoiseDlg(TForm* owner, FxAddNoise* effect);

    static constexpr int kAmountRow = 2, kDensityRow = 3, kColourRow = 4;
};
