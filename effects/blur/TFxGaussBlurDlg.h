// The panel of the Gaussian blur: one bar and edit for the radius.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxGaussBlur;

class TFxGaussBlurDlg : public InternEffectPanel {
public:
    TFxGaussBlurDlg(TForm* owner, FxGaussBlur* effect);
};
