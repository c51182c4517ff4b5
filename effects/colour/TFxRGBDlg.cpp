// The panel of Red/Green/Blue.
#include "effects/colour/TFxRGBDlg.h"

#include "effects/colour/FxRGB.h"

// Each channel's offset runs from −255 to 255 with a tick every 32, so zero sits in the middle of
// the bar.
TFxRGBDlg::TFxRGBDlg(TForm* owner, FxRGB* fx) : InternEffectPanel(owner, fx)
{
    build(211, 127,
          {
              PanelRow::label({12, 4}, 49960),
              PanelRow::label({12, 44}, 49549),
              PanelRow::label({12, 84}, 49338),
              PanelRow::bar({0, 16, 169, 25}, fx->red, -255, 255).ticks(32).intEdit({169, 16, 33, 21}, 5),
              PanelRow::bar({0, 56, 169, 25}, fx->green, -255, 255).ticks(32).intEdit({169, 56, 33, 21}, 4),
              PanelRow::bar({0, 96, 169, 25}, fx->blue, -255, 255).ticks(32).intEdit({169, 96, 33, 21}, 3),
          });
}
