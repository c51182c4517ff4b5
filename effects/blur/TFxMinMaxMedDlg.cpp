// The panel shared by the window rank filters.
#include "effects/blur/TFxMinMaxMedDlg.h"

#include "effects/blur/MedianEffect.h"

#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TFxMinMaxMedDlg::TFxMinMaxMedDlg(TForm* owner, MedianEffect* fx, bool radiusAndThreshold) : InternEffectPanel(owner, fx)
{
    // Remove spots offers radius and threshold from 1 on.
    const int low = radiusAndThreshold ? 1 : 0;
    const int firstText = radiusAndThreshold ? 49921 : 49592, secondText = radiusAndThreshold ? 49541 : 50154;
    build(210, 92,
          {
              PanelRow::label({16, 4}, firstText),
              PanelRow::bar({0, 20, 177, 25}, fx->first(), low, 63).ticks(4).intEdit({178, 20, 25, 21}, 3),
              PanelRow::label({16, 46}, secondText),
              PanelRow::bar({0, 60, 177, 25}, fx->second(), low, 63).ticks(4).intEdit({178, 60, 25, 21}, 2),
          });
    // These captions stand alone, without the colon the table gives labels.
    Label(0)->SetCaption(LoadRStrG(firstText).c_str());
    Label(2)->SetCaption(LoadRStrG(secondText).c_str());
    SetCaption(fx->displayName().c_str());
}
