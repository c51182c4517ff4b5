// The panel of Posterize.
#include "effects/colour/TFxPosterizeDlg.h"

#include "effects/colour/FxPosterize.h"

#include "libs/GCL/GStringTable.h"
#include "platform/vcl/StdCtrls.h"

TFxPosterizeDlg::TFxPosterizeDlg(TForm* owner, FxPosterize* fx) : InternEffectPanel(owner, fx)
{
    build(210, 54,
          {
              PanelRow::label({10, 10}, 50066),
              PanelRow::bar({0, 24, 177, 25}, fx->levels, 2, 256).ticks(16).intEdit({176, 24, 29, 21}, 1),
          });
    // The caption's text carries its own colon.
    Label(0)->SetCaption(LoadRStrG(50066).c_str());
}
