// The panel of the noise reduction.
#include "effects/blur/TFxNoiseSurpDlg.h"

#include "effects/blur/FxNoiseSurp.h"

TFxNoiseSurpDlg::TFxNoiseSurpDlg(TForm* owner, FxNoiseSurp* fx) : InternEffectPanel(owner, fx)
{
    // One row: the label at the left, the amount bar over 1..100 starting at x 64, and its edit
    // right after at x 180.
    build(208, 35,
          {
              PanelRow::label({8, 8}, 50049),
              PanelRow::bar({64, 6, 117, 25}, fx->amount, 1, 100).ticks(10).intEdit({180, 6, 25, 21}, 1),
          });
}
