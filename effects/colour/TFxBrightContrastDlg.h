// The panel of Brightness/Contrast: a bar and an edit each for brightness, contrast and gamma.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxBrightContrast;

class TFxBrightContrastDlg : public InternEffectPanel {
public:
    TFxBrightContrastDlg(TForm* owner, FxBrightContrast* effect);
};
