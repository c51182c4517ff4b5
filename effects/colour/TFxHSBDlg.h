// The panel of Hue/Saturation/Brightness: a bar and an edit each for the hue turn, the saturation
// and the brightness.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxHSB;

class TFxHSBDlg : public InternEffectPanel {
public:
    TFxHSBDlg(TForm* owner, FxHSB* effect);
};
