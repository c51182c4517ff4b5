// The panel of Bump map.
#include "effects/stylize/TFxBumpMapDlg.h"

#include "effects/distort/PanelLabels.h"
#include "effects/stylize/FxBumpMap.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GCL/StringIds.h"

TFxBumpMapDlg::TFxBumpMapDlg(TForm* owner, FxBumpMap* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    // The frames are made before build so the bars and labels it adds are drawn over them.
    positionBox_ = distort::frame(this, 4, 4, 189, 129, 49908);
    propBox_ = distort::frame(this, 4, 140, 189, 237, 49445);
    // Rows are numbered in this order, so Bar(0) is the light's vertical position and Bar(1) its
    // horizontal one.
    build(195, 381,
          {
              PanelRow::bar({20, 30, 25, 81}, fx->vertPos, 0, 100).page(10).ticks(10),
              PanelRow::bar({62, 86, 89, 25}, fx->horzPos, 0, 100).page(10).ticks(10),
              PanelRow::bar({12, 170, 169, 25}, fx->lightWidth, 1, 100).ticks(10),
              PanelRow::bar({12, 210, 169, 25}, fx->lightHeight, 1, 100).ticks(10),
              PanelRow::bar({12, 250, 169, 25}, fx->roughness, 1, 100).ticks(10),
              PanelRow::bar({12, 290, 169, 25}, fx->intensity, 1, 100).ticks(10),
          });
    Bar(0)->SetOrientation(trVertical);
    // Each entry places one caption by left and top and names its string-table text. All eight are
    // kept in captions_ so they live as long as the panel.
    const struct {
        int left, top, textId;
    } captions[] = {
        {22, 18, 49813}, {22, 112, 50116}, {62, 112, 49688}, {128, 112, 49942},
        {20, 156, 49343}, {20, 196, 49581}, {20, 236, 50109}, {20, 276, 49608},
    };
    for (const auto& c : captions)
        captions_.push_back(distort::plainLabel(this, c.left, c.top, c.textId));

    memo_ = std::make_unique<TMemo>();
    memo_->SetParent(this);
    memo_->SetBounds(68, 38, 97, 39);
    memo_->SetReadOnly(true);
    memo_->SetBorder(false);
    memo_->SetTabStop(false);
    // The memo shows two lines of text, joined by a newline.
    memo_->SetText(std::string(LoadRStrG(49909).c_str()) + "\n" + LoadRStrG(StrId::kLightSource).c_str());

    metallicBox_ = std::make_unique<TCheckBox>();
    metallicBox_->SetParent(this);
    metallicBox_->SetBounds(20, 328, 120, 17);
    metallicBox_->SetText(LoadRStrG(49746).c_str());
    // Switching metallic also enables or greys out the colour button and its label, because the
    // colour only matters when metallic is on. The updating_ check ignores clicks caused by
    // UpdateControls setting the box.
    metallicBox_->OnClick = [this](TWinControl*) {
        if (updating_)
            return;
        fx_->metallic = metallicBox_->Checked();
        colorButton_->SetEnabled(fx_->metallic);
        colorLabel_->SetEnabled(fx_->metallic);
        ParamsChanged();
    };
    colorLabel_ = distort::plainLabel(this, 54, 352, 49680);
    colorButton_ = distort::colourButton(this, this, 108, 348, fx->color);
    // The constructor runs this once, after every control exists, so they all start from the
    // effect's values.
    UpdateControls();
}

// The handlers capture this, so they are cleared before the members they use go away.
TFxBumpMapDlg::~TFxBumpMapDlg()
{
    metallicBox_->OnClick = nullptr;
    colorButton_->OnClick = nullptr;
}

void TFxBumpMapDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // The colour button is the last control the constructor makes. While it is missing, only the
    // base's controls are refreshed.
    if (!colorButton_)
        return;
    // The flag makes the checkbox handler return, so setting the box from the effect does not call
    // ParamsChanged.
    updating_ = true;
    metallicBox_->SetChecked(fx_->metallic);
    updating_ = false;
    colorButton_->SetEnabled(fx_->metallic);
    colorLabel_->SetEnabled(fx_->metallic);
    // The colour is taken through int32_t, reading its 32 bits as unsigned, before DisplayColor
    // turns it into the swatch shown on the button.
    swatch_ = DisplayColor(uint32_t(int32_t(fx_->color)));
    distort::paintSwatch(*colorButton_, swatch_);
}
