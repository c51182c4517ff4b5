// The panel of the two-way sharpen.
#include "effects/blur/TFxBiDirSharpenDlg.h"

#include "effects/blur/FxBiDirSharpen.h"

#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TFxBiDirSharpenDlg::TFxBiDirSharpenDlg(TForm* owner, FxBiDirSharpen* fx) : InternEffectPanel(owner, fx)
{
    build(210, 51,
          {
              PanelRow::label({8, 32}, 50176),
              PanelRow::label({158, 32}, 49976),
              PanelRow::bar({12, 8, 185, 25}, fx->sharp, -32768, 32767),
          });
    // The two ends of the bar are named without a colon; 65536 steps carry no tick marks.
    Label(0)->SetCaption(LoadRStrG(50176).c_str());
    Label(1)->SetCaption(LoadRStrG(49976).c_str());
    Bar(2)->SetTickStyle(tsNone);
}
