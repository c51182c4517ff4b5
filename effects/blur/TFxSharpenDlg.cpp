// The panel of the sharpen filter.
#include "effects/blur/TFxSharpenDlg.h"

#include "effects/blur/FxSharpen.h"

#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TFxSharpenDlg::TFxSharpenDlg(TForm* owner, FxSharpen* fx) : InternEffectPanel(owner, fx)
{
    build(210, 51,
          {
              PanelRow::label({24, 32}, 49672),
              PanelRow::label({88, 32}, 49757),
              PanelRow::label({152, 32}, 50048),
              PanelRow::bar({24, 8, 153, 25}, fx->sharp, 0, 2),
          });
    // The three step names stand under the bar without a colon.
    for (auto [row, id] : {std::pair{0, 49672}, std::pair{1, 49757}, std::pair{2, 50048}})
        Label(row)->SetCaption(LoadRStrG(id).c_str());
}
