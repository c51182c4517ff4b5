// The panel of the diffuse filter.
#include "effects/blur/TFxRandomizeDlg.h"

#include "effects/blur/FxRandomize.h"

#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TFxRandomizeDlg::TFxRandomizeDlg(TForm* owner, FxRandomize* fx) : InternEffectPanel(owner, fx)
{
    build(210, 93,
          {
              PanelRow::label({8, 4}, 49582),
              PanelRow::label({8, 46}, 50144),
              PanelRow::bar({0, 20, 177, 25}, fx->x, 0, 100).page(10).ticks(10).intEdit({178, 20, 25, 21}, 2),
              PanelRow::bar({0, 60, 177, 25}, fx->y, 0, 100).page(10).ticks(10).intEdit({178, 60, 25, 21}, 3),
          });
    // These captions stand alone, without the colon the table gives labels.
    Label(0)->SetCaption(LoadRStrG(49582).c_str());
    Label(1)->SetCaption(LoadRStrG(50144).c_str());
}
