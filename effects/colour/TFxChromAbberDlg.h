// The panel of Chromatic aberration: the strength as a bar with its edit.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxChromAbber;

class TFxChromAbberDlg : public InternEffectPanel {
public:
    TFxChromAbberDlg(TForm* owner, FxChromAbber* effect);

    static constexpr int kValueRow = 1;
};
