// The panel of the diffuse filter: a bar and an edit each for the two largest displacements.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxRandomize;

class TFxRandomizeDlg : public InternEffectPanel {
public:
    TFxRandomizeDlg(TForm* owner, FxRandomize* effect);
};
