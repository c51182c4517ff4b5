// The panel of Add noise.
#include "effects/colour/TFxAddNoiseDlg.h"

#include "effects/colour/FxAddNoise.h"

#include "libs/GCL/GStringTable.h"
#include "platform/vcl/StdCtrls.h"

TFxAddNoiseDlg::TFxAddNoiseDlg(TForm* owner, FxAddNoise* fx) : InternEffectPanel(owner, fx)
{
    // The rows are counted in order, so the two labels take 0 and 1. The amount bar, density bar
    // and colour box must stay at 2, 3 and 4 to match kAmountRow, kDensityRow and kColourRow.
    build(208, 84,
          {
              PanelRow::label({4, 8}, 50049),
              PanelRow::label({4, 40}, 49378),
              PanelRow::bar({56, 6, 121, 25}, fx->amount, 1, 100).ticks(10).intEdit({176, 6, 25, 21}, 1),
              PanelRow::bar({56, 38, 121, 25}, fx->density, 1, 100).ticks(10).intEdit({176, 34, 25, 21}, 2),
              PanelRow::checkBox({8, 66, 81, 17}, fx->colour, 49478),
          });
}
