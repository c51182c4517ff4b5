// The panel of the soft focus.
#include "effects/blur/TFxBlurDlg.h"

#include "effects/blur/FxBlur.h"

#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TFxBlurDlg::TFxBlurDlg(TForm* owner, FxBlur* fx) : InternEffectPanel(owner, fx)
{
    build(201, 90,
          {
              PanelRow::label({10, 8}, 49592),
              PanelRow::label({8, 46}, 50154),
              PanelRow::bar({8, 20, 161, 25}, fx->x, 0, 63).ticks(4).intEdit({170, 20, 25, 21}, 3),
              PanelRow::bar({8, 60, 161, 25}, fx->y, 0, 63).ticks(4).intEdit({170, 60, 25, 21}, 2),
          });
    // These captions stand alone, without the colon the table gives labels.
    Label(0)->SetCaption(LoadRStrG(49592).c_str());
    Label(1)->SetCaption(LoadRStrG(50154).c_str());
}
