// The panel of Perspective.
#include "effects/distort/TFxPerspectiveDlg.h"

#include "effects/distort/FxPerspective.h"
#include "effects/distort/PanelLabels.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"


TFxPerspectiveDlg::TFxPerspectiveDlg(TForm* owner, FxPerspective* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    // One bar for depth from 0 to 45 with its edit below it. Being row 0 in the table, it is
    // Bar(0).
    build(210, 128,
          {
              PanelRow::bar({34, 8, 31, 89}, fx->depth, 0, 45).page(10).ticks(5).intEdit({26, 98, 33, 21}, 1),
          });
    // The tilt bar stands upright.
    Bar(0)->SetOrientation(trVertical);
    // The unit caption stands just right of the depth edit.
    degrees_ = distort::plainLabel(this, 62, 102, StrId::kDegreeSign);
    auto chosen = [this] {
        // Clicks are ignored while the base loads its controls and while UpdateControls checks a
        // button itself. Otherwise toFront follows the front button.
        if (loading() || settingRadios_)
            return;
        fx_->toFront = front_->Checked();
        ParamsChanged();
    };
    front_ = distort::radioButton(this, 96, 16, 97, 49778, chosen);
    back_ = distort::radioButton(this, 96, 40, 81, 49774, chosen);
    background_ = distort::plainLabel(this, 104, 80, 49568);
    backButton_ = distort::swatchButton(this, 120, 100);
    // Writes the picked colour back into the int32 field, then repaints the swatch through
    // UpdateControls before reporting the change.
    backButton_->OnClick = [this](TWinControl*) {
        fx_->backgroundColor = int32_t(PickColor(uint32_t(int32_t(fx_->backgroundColor))));
        UpdateControls();
        ParamsChanged();
    };
    UpdateControls();
}

TFxPerspectiveDlg::~TFxPerspectiveDlg()
{
    // Cleared before the controls are destroyed with the members, since every handler captures
    // this.
    front_->OnClick = nullptr;
    back_->OnClick = nullptr;
    backButton_->OnClick = nullptr;
}

void TFxPerspectiveDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // backButton_ is the last control the constructor makes, so earlier calls stop after the
    // base's part.
    if (!backButton_)
        return;
    // Radio buttons raise OnClick when code checks them: the handler stays out meanwhile.
    settingRadios_ = true;
    (fx_->toFront ? front_ : back_)->SetChecked(true);
    settingRadios_ = false;
    // swatch_ keeps the displayed colour, so SwatchColor() answers what the button shows.
    swatch_ = DisplayColor(uint32_t(int32_t(fx_->backgroundColor)));
    distort::paintSwatch(*backButton_, swatch_);
}
