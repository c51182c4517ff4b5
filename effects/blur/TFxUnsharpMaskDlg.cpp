// The panel of the unsharp mask.
#include "effects/blur/TFxUnsharpMaskDlg.h"

#include "effects/blur/FxUnsharpMask.h"

TFxUnsharpMaskDlg::TFxUnsharpMaskDlg(TForm* owner, FxUnsharpMask* fx) : InternEffectPanel(owner, fx)
{
    // The bars bind fx->sigma over 1..30 and fx->threshold over 0..255; their edits are 29 wide,
    // wider than the 25 most of these panels use.
    build(208, 83,
          {
              PanelRow::label({12, 2}, 49921),
              PanelRow::label({12, 40}, 49541),
              PanelRow::bar({0, 16, 177, 25}, fx->sigma, 1, 30).ticks(2).intEdit({176, 16, 29, 21}, 2),
              PanelRow::bar({0, 56, 177, 25}, fx->threshold, 0, 255).ticks(16).intEdit({176, 56, 29, 21}, 3),
          });
}
