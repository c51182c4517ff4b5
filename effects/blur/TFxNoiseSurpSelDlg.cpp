// The panel of the selective noise reduction.
#include "effects/blur/TFxNoiseSurpSelDlg.h"

#include "effects/blur/FxNoiseSurpSel.h"

TFxNoiseSurpSelDlg::TFxNoiseSurpSelDlg(TForm* owner, FxNoiseSurpSel* fx) : InternEffectPanel(owner, fx)
{
    // Both the bar and its edit are bound to fx->amount over 1..100, and the check box is bound to
    // fx->hq.
    build(208, 78,
          {
              PanelRow::label({8, 8}, 50195),
              PanelRow::bar({0, 22, 177, 25}, fx->amount, 1, 100).ticks(10).intEdit({176, 22, 25, 21}, 1),
              PanelRow::checkBox({8, 56, 241, 17}, fx->hq, 50003),
          });
}
