// The panel of the Gaussian blur.
#include "effects/blur/TFxGaussBlurDlg.h"

#include "effects/blur/FxGaussBlur.h"

#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TFxGaussBlurDlg::TFxGaussBlurDlg(TForm* owner, FxGaussBlur* fx) : InternEffectPanel(owner, fx)
{
    build(210, 53,
          {
              PanelRow::label({16, 8}, 49921),
              PanelRow::bar({0, 24, 161, 25}, fx->sigma, 1, 100).ticks(5).intEdit({168, 24, 33, 21}, 0),
          });
    // This panel's one caption stands alone, without the colon the table gives labels.
    Label(0)->SetCaption(LoadRStrG(49921).c_str());
}
