// The panel of Posterize: the number of levels as a bar with its edit.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxPosterize;

class TFxPosterizeDlg : public InternEffectPanel {
public:
    TFxPosterizeDlg(TForm* owner, FxPosterize* effect);

    static constexpr int kLevelsRow = 1;
};
