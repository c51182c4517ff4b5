// The panel of the motion blur.
#include "effects/blur/TFxMotionBlurDlg.h"

#include "effects/blur/FxMotionBlur.h"

#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TFxMotionBlurDlg::TFxMotionBlurDlg(TForm* owner, FxMotionBlur* fx) : InternEffectPanel(owner, fx)
{
    // Distance spans 1..63 and direction 0..359 with ticks(45); the third label, at x 196, sits
    // right of the direction edit (168..193), level with the direction bar.
    build(210, 103,
          {
              PanelRow::label({8, 8}, 49466),
              PanelRow::label({8, 56}, 49956),
              PanelRow::label({196, 74}, 49152),
              PanelRow::bar({0, 24, 169, 25}, fx->distance, 1, 63).ticks(8).intEdit({168, 24, 25, 21}, 3),
              PanelRow::bar({0, 72, 169, 25}, fx->degree, 0, 359).ticks(45).intEdit({168, 72, 25, 21}, 2),
          });
    // The unit after the direction edit stands alone.
    Label(2)->SetCaption(LoadRStrG(49152).c_str());
}
