// The panel of Barrel/Pincushion Correction.
#include "effects/distort/TFxBarrelPinDlg.h"

#include "effects/distort/FxBarrelPin.h"
#include "effects/distort/PanelLabels.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

TFxBarrelPinDlg::TFxBarrelPinDlg(TForm* owner, FxBarrelPin* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    build(208, 102,
          {
              PanelRow::label({12, 4}, 50195),
              PanelRow::bar({2, 20, 167, 31}, fx->value, -100, 100).page(10).ticks(10).intEdit({168, 20, 33, 21}, 1),
              PanelRow::checkBox({8, 48, 185, 17}, fx->avoidBorders, 49928),
          });
    background_ = distort::plainLabel(this, 39, 80, 49568);
    backButton_ = distort::swatchButton(this, 104, 76);
    // Unlike distort::colourButton, this stores the picked word whole, with no cut to 24 bits.
    backButton_->OnClick = [this](TWinControl*) {
        fx_->color = int32_t(PickColor(uint32_t(int32_t(fx_->color))));
        UpdateControls();
        ParamsChanged();
    };
    UpdateControls();
}

TFxBarrelPinDlg::~TFxBarrelPinDlg()
{
    // The click handler captures this, so it is dropped before the panel's members are destroyed.
    backButton_->OnClick = nullptr;
}

void TFxBarrelPinDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // The base class refreshes its controls first; the swatch is painted only once the constructor
    // has made the button.
    if (!backButton_)
        return;
    // The pixel word (B low) is 0x00RRGGBB with alpha on top.
    swatch_ = DisplayColor(uint32_t(int32_t(fx_->color)));
    distort::paintSwatch(*backButton_, swatch_);
}
