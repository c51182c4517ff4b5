// The panel of Red/Green/Blue: a bar and an edit for each channel's offset.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxRGB;

class TFxRGBDlg : public InternEffectPanel {
public:
    TFxRGBDlg(TForm* owner, FxRGB* effect);
};
