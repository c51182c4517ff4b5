// The panel shared by the median, maximum, minimum and remove-spots filters: two bars with
// edits, the radii or the radius and the threshold.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class MedianEffect;

class TFxMinMaxMedDlg : public InternEffectPanel {
public:
    TFxMinMaxMedDlg(TForm* owner, MedianEffect* effect, bool radiusAndThreshold);
};
