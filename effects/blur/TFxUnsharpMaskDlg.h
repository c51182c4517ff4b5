// The panel of the unsharp mask: a bar and an edit each for the radius and the threshold.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxUnsharpMask;

class TFxUnsharpMaskDlg : public InternEffectPanel {
public:
    TFxUnsharpMaskDlg(TForm* owner, FxUnsharpMask* effect);
};
