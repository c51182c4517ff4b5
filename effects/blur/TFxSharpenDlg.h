// The panel of the sharpen filter: one three-step bar for the strength.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxSharpen;

class TFxSharpenDlg : public InternEffectPanel {
public:
    TFxSharpenDlg(TForm* owner, FxSharpen* effect);
};
