// The panel of the soft focus: a bar and an edit each for the horizontal and vertical radius.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxBlur;

class TFxBlurDlg : public InternEffectPanel {
public:
    TFxBlurDlg(TForm* owner, FxBlur* effect);
};
