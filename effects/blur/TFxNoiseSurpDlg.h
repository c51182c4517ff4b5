// The panel of the noise reduction: a bar and an edit for the strength.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxNoiseSurp;

class TFxNoiseSurpDlg : public InternEffectPanel {
public:
    TFxNoiseSurpDlg(TForm* owner, FxNoiseSurp* effect);
};
