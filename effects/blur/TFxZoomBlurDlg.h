// The panel of the zoom blur: the strength as bar and edit, the mode as a drop-down list.
#pragma once
#include "effects/blur/TFxModeBoxDlg.h"

class FxZoomBlur;

class TFxZoomBlurDlg : public TFxModeBoxDlg {
public:
    TFxZoomBlurDlg(TForm* owner, FxZoomBlur* effect);
};
