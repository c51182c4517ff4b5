// The panel of Barrel/Pincushion Correction.
#include "effects/distort/TFxBarrelPinDlg.h"

#include "effects/distort/FxBarrelPin.h"
#include "effects/distort/PanelLabels.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Graphics.h"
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
    backButton_ = std::make_unique<TBitBtn>();
    backButton_->SetParent(this);
    backButton_->SetBounds(104, 76, 29, 21);
    backButton_->OnClick = [this](TWinControl*) {
        fx_->color = int32_t(PickColor(uint32_t(int32_t(fx_->color))));
        UpdateControls();
        ParamsChanged();
    };
    UpdateControls();
}

TFxBarrelPinDlg::~TFxBarrelPinDlg()
{
    backButton_->OnClick = nullptr;
}

void TFxBarrelPinDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    if (!backButton_)
        return;
    // The pixel word (B low) is 0x00RRGGBB; the canvas takes red in the low byte.
    swatch_ = DisplayColor(uint32_t(int32_t(fx_->color)));
    TBitmap glyph;
    glyph.SetSize(25, 17);
    glyph.Canvas()->Brush->Color = TColor(((swatch_ & 0xFF) << 16) | (swatch_ & 0xFF00) | ((swatch_ >> 16) & 0xFF));
    glyph.Canvas()->FillRect(TRect(3, 2, 22, 15));
    backButton_->SetGlyph(glyph);
}
