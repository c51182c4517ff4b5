// The panel of Find edges: the contour switch, the window's height and width, the intensity.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxEdges;

class TFxEdgesDlg : public InternEffectPanel {
public:
    TFxEdgesDlg(TForm* owner, FxEdges* effect);
};
