// The panel of Mosaic.
#include "effects/stylize/TFxPixelizeDlg.h"

#include "effects/stylize/FxPixelize.h"
#include "effects/stylize/StylizeControls.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/StdCtrls.h"

// The effect pointer is kept as fx_ so the two edit handlers can write its x and y parameters.
TFxPixelizeDlg::TFxPixelizeDlg(TForm* owner, FxPixelize* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    // Only the two captions come from build; the number edits are made next, to their right, each
    // allowing 1 to 200.
    build(210, 64,
          {
              PanelRow::label({40, 12}, 50030),
              PanelRow::label({49, 36}, 50209),
          });
    xEdit_ = stylize::numberEdit(this, 112, 8, 33, 1, 200, 0);
    yEdit_ = stylize::numberEdit(this, 112, 32, 33, 1, 200, 1);
    // Shared by both edits: while UpdateControls writes positions, updating_ keeps those writes
    // from flowing back into the effect and calling ParamsChanged.
    auto changed = [this](IntParam& param, TIntEdit& edit) {
        if (updating_)
            return;
        param = edit.Position();
        ParamsChanged();
    };
    xEdit_->OnChange = [this, changed](TWinControl*) { changed(fx_->x, *xEdit_); };
    yEdit_->OnChange = [this, changed](TWinControl*) { changed(fx_->y, *yEdit_); };
    UpdateControls();
}

TFxPixelizeDlg::~TFxPixelizeDlg()
{
    // The handlers capture this, so they are cleared in the destructor body, before the edits are
    // freed with the members.
    xEdit_->OnChange = nullptr;
    yEdit_->OnChange = nullptr;
}

void TFxPixelizeDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // Returns early while the edits are not yet made, so a call before the constructor creates
    // them does nothing.
    if (!xEdit_)
        return;
    updating_ = true;
    xEdit_->SetPosition(fx_->x);
    yEdit_->SetPosition(fx_->y);
    updating_ = false;
}
