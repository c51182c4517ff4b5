// The panel of Hue/Saturation/Brightness.
#include "effects/colour/TFxHSBDlg.h"

#include "effects/colour/FxHSB.h"

// The hue bar runs from 0 to 360 with a tick every 30; saturation and brightness run from −100 to
// 100 with a tick every 10, so their zero sits mid-bar.
TFxHSBDlg::TFxHSBDlg(TForm* owner, FxHSB* fx) : InternEffectPanel(owner, fx)
{
    build(210, 133,
          {
              PanelRow::label({11, 4}, 49481),
              PanelRow::label({10, 50}, 49973),
              PanelRow::label({12, 92}, 49556),
              PanelRow::bar({2, 22, 167, 25}, fx->hue, 0, 360).ticks(30).intEdit({168, 20, 33, 21}, 1),
              PanelRow::bar({2, 66, 167, 25}, fx->saturation, -100, 100).ticks(10).intEdit({168, 64, 33, 21}, 2),
              PanelRow::bar({2, 106, 167, 25}, fx->brightness, -100, 100).ticks(10).intEdit({168, 104, 33, 21}, 5),
          });
}
