// The panel of Concentric waves: wavelength, amplitude and the quality switch.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxConcentricWaves;

class TFxConcentricWavesDlg : public InternEffectPanel {
public:
    TFxConcentricWavesDlg(TForm* owner, FxConcentricWaves* effect);
};
