// The panel of the rotation blur: the amount as bar and edit, the mode as a drop-down list.
#pragma once
#include "effects/blur/TFxModeBoxDlg.h"

class FxRotationBlur;

class TFxRotationBlurDlg : public TFxModeBoxDlg {
public:
    TFxRotationBlurDlg(TForm* owner, FxRotationBlur* effect);
};
