// The panel of Even waves: length, amplitude and phase of the row and the column waves, the
// border rule and the quality switch.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>
#include <vector>

class FxPlanarWaves;
class TComboBox;
class TGroupBox;

class TFxPlanarWavesDlg : public InternEffectPanel {
public:
    TFxPlanarWavesDlg(TForm* owner, FxPlanarWaves* effect);
    ~TFxPlanarWavesDlg() override;

    void UpdateControls() override;
    TComboBox* BorderPixels() const { return borderPixels_.get(); }

private:
    FxPlanarWaves* fx_;
    std::vector<std::unique_ptr<TWinControl>> frames_;
    std::unique_ptr<TComboBox> borderPixels_;
};
