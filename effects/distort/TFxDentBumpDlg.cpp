// The panel of Dent/bump.
#include "effects/distort/TFxDentBumpDlg.h"

#include "effects/distort/FxDentBump.h"
#include "effects/distort/PanelLabels.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

TFxDentBumpDlg::TFxDentBumpDlg(TForm* owner, FxDentBump* fx) : InternEffectPanel(owner, fx)
{
    // The captions of the bar's two ends are made outside the row table and owned by the panel in
    // bump_ and dent_, one at the left edge and one at x 144.
    bump_ = distort::plainLabel(this, 8, 2, 49292);
    dent_ = distort::plainLabel(this, 144, 2, 49368);
    // The bar runs from -100 to 100 through zero, so one control covers both directions of faktor.
    build(210, 78,
          {
              PanelRow::bar({0, 16, 177, 33}, fx->faktor, -100, 100).page(10).ticks(10).intEdit({176, 24, 33, 21}, 1),
              PanelRow::checkBox({8, 56, 153, 17}, fx->hq, 49578),
          });
    Bar(0)->SetTickMarks(tmTopLeft);
}

// Defined here, where TLabel is a complete type, because std::unique_ptr needs the full type to
// delete the labels and the header only forward-declares it.
TFxDentBumpDlg::~TFxDentBumpDlg() = default;
