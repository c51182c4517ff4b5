// The panel of Relief: depth and direction bars with their edits, and the result mode.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxRelief;

class TFxReliefDlg : public InternEffectPanel {
public:
    TFxReliefDlg(TForm* owner, FxRelief* effect);
};
