// The panel of the selective noise reduction: the amount as bar and edit, and the very strong
// correction as a check box.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxNoiseSurpSel;

class TFxNoiseSurpSelDlg : public InternEffectPanel {
public:
    TFxNoiseSurpSelDlg(TForm* owner, FxNoiseSurpSel* effect);
};
