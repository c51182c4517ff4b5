// The panel of Chromatic aberration.
#include "effects/colour/TFxChromAbberDlg.h"

#include "effects/colour/FxChromAbber.h"

TFxChromAbberDlg::TFxChromAbberDlg(TForm* owner, FxChromAbber* fx) : InternEffectPanel(owner, fx)
{
    // The label is row 0, so the bar is row 1, as kValueRow says; the edit sits above the bar's
    // right end.
    build(208, 60,
          {
              PanelRow::label({16, 12}, 50195),
              PanelRow::bar({4, 32, 205, 25}, fx->value, -100, 100).ticks(16).intEdit({168, 8, 29, 21}, 1),
          });
}
