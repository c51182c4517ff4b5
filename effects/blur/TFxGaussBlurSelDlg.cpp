// The panel of the smart Gaussian blur.
#include "effects/blur/TFxGaussBlurSelDlg.h"

#include "effects/blur/FxGaussBlurSel.h"

TFxGaussBlurSelDlg::TFxGaussBlurSelDlg(TForm* owner, FxGaussBlurSel* fx) : InternEffectPanel(owner, fx)
{
    // Unlike the plain Gaussian panel, the labels keep the text build gives them; the radius bar
    // spans 1..20 and the threshold bar 0..255, each with an edit at its right.
    build(210, 94,
          {
              PanelRow::label({16, 4}, 49921),
              PanelRow::label({16, 48}, 49541),
              PanelRow::bar({4, 20, 165, 25}, fx->sigma, 1, 20).intEdit({173, 20, 33, 21}, 1),
              PanelRow::bar({4, 64, 165, 25}, fx->threshold, 0, 255).ticks(16).intEdit({173, 64, 33, 21}, 3),
          });
}
