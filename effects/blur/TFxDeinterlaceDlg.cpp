// The panel of the deinterlace filter.
#include "effects/blur/TFxDeinterlaceDlg.h"

#include "effects/blur/FxDeinterlace.h"

TFxDeinterlaceDlg::TFxDeinterlaceDlg(TForm* owner, FxDeinterlace* fx) : InternEffectPanel(owner, fx)
{
    // Two radio groups stacked at tops 4 and 72, each bound to one parameter, odd or interp, with
    // its two string identifiers.
    build(205, 138,
          {
              PanelRow::radioGroup({4, 4, 197, 61}, fx->odd, 50208, 50256),
              PanelRow::radioGroup({4, 72, 197, 61}, fx->interp, 49609, 49635),
          });
}
