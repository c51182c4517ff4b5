// The panel of the smart Gaussian blur: a bar and an edit each for the radius and the threshold.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxGaussBlurSel;

class TFxGaussBlurSelDlg : public InternEffectPanel {
public:
    TFxGaussBlurSelDlg(TForm* owner, FxGaussBlurSel* effect);
};
