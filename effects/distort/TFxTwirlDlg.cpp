// The panel of Warp.
#include "effects/distort/TFxTwirlDlg.h"

#include "effects/distort/FxTwirl.h"
#include "effects/distort/PanelLabels.h"
#include "platform/vcl/StdCtrls.h"

TFxTwirlDlg::TFxTwirlDlg(TForm* owner, FxTwirl* fx) : InternEffectPanel(owner, fx)
{
    // The two end captions sit outside the row table, one at x 8 and one at x 136, above the bar.
    left_ = distort::plainLabel(this, 8, 8, 49695);
    right_ = distort::plainLabel(this, 136, 8, 49947);
    // A single bar from -500 to 500 with no edit, so the value shows only as the bar's position.
    build(208, 59, {PanelRow::bar({8, 26, 193, 33}, fx->factor, -500, 500).page(10).ticks(50)});
}

// Defined here so that std::unique_ptr<TLabel> sees the complete type when deleting.
TFxTwirlDlg::~TFxTwirlDlg() = default;
