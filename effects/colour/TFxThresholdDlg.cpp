// The panel of Threshold.
#include "effects/colour/TFxThresholdDlg.h"

#include "effects/colour/FxThreshold.h"

TFxThresholdDlg::TFxThresholdDlg(TForm* owner, FxThreshold* fx) : InternEffectPanel(owner, fx)
{
    // The threshold's bar reaches 256 (every pixel takes the low level), its edit only 255.
    build(208, 133,
          {
              PanelRow::label({12, 8}, 49749),
              PanelRow::label({12, 50}, 49741),
              PanelRow::label({12, 92}, 49541),
              PanelRow::bar({-2, 22, 171, 25}, fx->min, 0, 255).ticks(16).intEdit({168, 22, 29, 21}, 3),
              PanelRow::bar({-2, 64, 171, 25}, fx->max, 0, 255).ticks(16).intEdit({168, 64, 29, 21}, 4),
              PanelRow::bar({-2, 106, 171, 25}, fx->threshold, 0, 256).ticks(16).intEdit({168, 106, 29, 21}, 5).editRange(0, 255),
          });
}
