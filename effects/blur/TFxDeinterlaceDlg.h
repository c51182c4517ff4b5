// The panel of the deinterlace filter: which rows go, and whether they are interpolated.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxDeinterlace;

class TFxDeinterlaceDlg : public InternEffectPanel {
public:
    TFxDeinterlaceDlg(TForm* owner, FxDeinterlace* effect);
};
