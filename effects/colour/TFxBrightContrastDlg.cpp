// The panel of Brightness/Contrast.
#include "effects/colour/TFxBrightContrastDlg.h"

#include "effects/colour/FxBrightContrast.h"

TFxBrightContrastDlg::TFxBrightContrastDlg(TForm* owner, FxBrightContrast* fx) : InternEffectPanel(owner, fx)
{
    // The labels take rows 0 to 2 and the bars 3 to 5 in the same order. Brightness and contrast
    // get integer edits, while gamma's bar runs 25..250 with scale(100) and a float edit.
    build(208, 138,
          {
              PanelRow::label({8, 6}, 49556),
              PanelRow::label({8, 50}, 49648),
              PanelRow::label({8, 94}, 49524),
              PanelRow::bar({0, 20, 169, 25}, fx->brightness, -255, 255).line(2).ticks(32).intEdit({164, 20, 33, 21}, 3),
              PanelRow::bar({0, 64, 169, 25}, fx->contrast, -128, 127).ticks(16).intEdit({164, 64, 33, 21}, 4),
              PanelRow::bar({0, 108, 169, 25}, fx->gamma, 25, 250).scale(100).ticks(10).floatEdit({164, 108, 33, 21}, 5, 0.0001),
          });
}
