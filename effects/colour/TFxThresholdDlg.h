// The panel of Threshold: the two grey levels and the threshold, each a bar with its edit.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxThreshold;

class TFxThresholdDlg : public InternEffectPanel {
public:
    TFxThresholdDlg(TForm* owner, FxThreshold* effect);

    static constexpr int kMinRow = 3, kMaxRow = 4, kThresholdRow = 5;
};
