// The panel of Emboss.
#include "effects/stylize/TFxEmbossDlg.h"

#include "effects/distort/PanelLabels.h"
#include "effects/stylize/FxEmboss.h"
#include "effects/stylize/StylizeControls.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"

TFxEmbossDlg::TFxEmbossDlg(TForm* owner, FxEmboss* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    // The frames first, so that the controls drawn over them stay on top.
    lightBox_ = distort::frame(this, 4, 2, 197, 191, 49678);
    propBox_ = distort::frame(this, 4, 194, 197, 151, 49445);
    // The rows carry their parameter's range and tab position. Labels and bars share one row
    // numbering in this order.
    build(204, 347,
          {
              PanelRow::label({12, 18}, 49956),
              PanelRow::label({120, 28}, 49680),
              PanelRow::label({12, 70}, 49682),
              PanelRow::bar({8, 82, 149, 25}, fx->envLight, 1, 100).ticks(10).intEdit({160, 82, 29, 21}, 1),
              PanelRow::bar({8, 122, 149, 25}, fx->glanz, 0, 300).ticks(50).intEdit({160, 122, 29, 21}, 5),
              PanelRow::label({12, 150}, 49433),
              PanelRow::bar({8, 162, 149, 25}, fx->inclination, 0, 90).ticks(10).intEdit({160, 162, 29, 21}, 7),
              PanelRow::label({12, 212}, 50078),
              PanelRow::bar({8, 226, 149, 25}, fx->depth, 1, 100).ticks(10).intEdit({160, 226, 29, 21}, 1),
              PanelRow::label({12, 254}, 49538),
              PanelRow::bar({8, 268, 149, 25}, fx->smooth, 0, 100).ticks(10).intEdit({160, 268, 29, 21}, 3),
              PanelRow::bar({8, 312, 149, 25}, fx->metal, 0, 255).ticks(16).intEdit({160, 312, 29, 21}, 5),
          });
    // The captions made after build sit outside the row numbering, so Label(n) does not reach
    // them.
    shineLabel_ = distort::plainLabel(this, 12, 110, 49536);
    reflectionLabel_ = distort::plainLabel(this, 12, 298, 50316);
    // An editMax of 360 means the direction is shown in degrees as stored, without wrapping. The
    // edit takes tab position 2.
    direction_ = std::make_unique<stylize::DirectionPair>(this, this, fx->direction, 68, 26, 20, 42, 360, 2);
    degrees_ = distort::plainLabel(this, 50, 44, StrId::kDegreeSign);
    colorButton_ = distort::colourButton(this, this, 140, 46, fx->color);
    // This runs after the direction pair and colour button exist, so the guard in UpdateControls
    // lets the whole refresh through.
    UpdateControls();
}

// Only the colour button's handler is cleared here. The direction pair clears its own handlers in
// its destructor.
TFxEmbossDlg::~TFxEmbossDlg()
{
    colorButton_->OnClick = nullptr;
}

void TFxEmbossDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // Until the constructor has made the colour button, the direction pair is not made either, so
    // only the base's controls are refreshed.
    if (!colorButton_)
        return;
    // This refreshes the picker and degree edit without triggering ParamsChanged.
    direction_->update();
    // The colour is read as unsigned 32 bits through int32_t, and the button is repainted with the
    // resulting swatch.
    swatch_ = DisplayColor(uint32_t(int32_t(fx_->color)));
    distort::paintSwatch(*colorButton_, swatch_);
}
