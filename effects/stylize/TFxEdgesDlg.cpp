// The panel of Find edges.
#include "effects/stylize/TFxEdgesDlg.h"

#include "effects/stylize/FxEdges.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TFxEdgesDlg::TFxEdgesDlg(TForm* owner, FxEdges* fx) : InternEffectPanel(owner, fx)
{
    // The upper bar sets the window's height (it finds horizontal edges), the lower its width.
    build(210, 162,
          {
              PanelRow::checkBox({16, 4, 145, 17}, fx->contour, 49647),
              PanelRow::label({16, 26}, 49589),
              PanelRow::bar({0, 40, 177, 29}, fx->y, 0, 7).ticks(1).intEdit({178, 40, 25, 21}, 4),
              PanelRow::label({16, 70}, 50151),
              PanelRow::bar({0, 84, 177, 25}, fx->x, 0, 7).ticks(1).intEdit({178, 84, 25, 21}, 5),
              PanelRow::label({16, 114}, 49611),
              PanelRow::bar({0, 128, 177, 25}, fx->intensity, 0, 100).page(5).ticks(10).intEdit({178, 128, 25, 21}, 6),
          });
    // These captions carry their colon already.
    for (int row : {1, 3, 5})
        Label(row)->SetCaption(LoadRStrG(row == 1 ? 49589 : row == 3 ? 50151 : 49611).c_str());
}
