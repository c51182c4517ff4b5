// The panel of Relief.
#include "effects/stylize/TFxReliefDlg.h"

#include "effects/stylize/FxRelief.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TFxReliefDlg::TFxReliefDlg(TForm* owner, FxRelief* fx) : InternEffectPanel(owner, fx)
{
    // Depth runs 1 to 20 with a tick at every step, direction 0 to 359 with a tick every 45; each
    // bar has its own int edit, and the radio group edits mode.
    build(211, 166,
          {
              PanelRow::label({16, 2}, 50078),
              PanelRow::bar({8, 16, 169, 25}, fx->distance, 1, 20).ticks(1).intEdit({176, 16, 25, 21}, 3),
              PanelRow::label({16, 44}, 49956),
              PanelRow::bar({8, 56, 169, 25}, fx->direction, 0, 359).ticks(45).intEdit({176, 56, 25, 21}, 4),
              PanelRow::label({204, 58}, 49152),
              PanelRow::radioGroup({4, 86, 205, 75}, fx->mode, 0, 49627),
          });
    // The unit after the direction edit stands alone.
    Label(4)->SetCaption(LoadRStrG(49152).c_str());
}
