// The panel of the motion blur: a bar and an edit each for the distance and the direction.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxMotionBlur;

class TFxMotionBlurDlg : public InternEffectPanel {
public:
    TFxMotionBlurDlg(TForm* owner, FxMotionBlur* effect);
};
