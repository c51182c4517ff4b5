// The panel of Even waves.
#include "effects/distort/TFxPlanarWavesDlg.h"

#include "effects/distort/FxPlanarWaves.h"
#include "effects/distort/PanelLabels.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TFxPlanarWavesDlg::TFxPlanarWavesDlg(TForm* owner, FxPlanarWaves* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    // The frames and the captions without a colon come first, so the table's controls lie above them.
    auto frame = [this](int left, int top, int width, int height, int textId) {
        // Each frame is a group box parented to the panel and owned by frames_, so it lives as
        // long as the panel.
        auto box = std::make_unique<TGroupBox>();
        box->SetParent(this);
        box->SetBounds(left, top, width, height);
        box->SetText(LoadRStrG(textId).c_str());
        frames_.push_back(std::move(box));
    };
    // The labels go into the same frames_ vector, which owns them through their TWinControl base.
    auto caption = [this](int left, int top, int textId) { frames_.push_back(distort::plainLabel(this, left, top, textId)); };
    // Two frames, one at y 2 to 117 for the h trio of bars and one at y 120 to 233 for the v trio.
    // The captions at 22/86 and 140/204 line up with each frame's first and third bar.
    frame(4, 2, 201, 115, 49591);
    frame(4, 120, 201, 113, 50153);
    caption(12, 22, 49667);
    caption(20, 86, 49889);
    caption(12, 140, 49667);
    caption(20, 204, 49889);
    // Caption of the border list, which sits to its right at y 240.
    caption(14, 244, 49930);

    // Each frame holds three bars from 0 to 100 at 32-pixel steps (18, 50, 82 and 136, 168, 200).
    // Only the two amplitude labels are rows of the table.
    build(208, 289,
          {
              PanelRow::label({12, 54}, 49224),
              PanelRow::label({12, 172}, 49224),
              PanelRow::bar({68, 18, 105, 25}, fx->hwl, 0, 100).page(5).ticks(10).intEdit({173, 18, 25, 21}, 1),
              PanelRow::bar({68, 50, 105, 25}, fx->ha, 0, 100).page(5).ticks(10).intEdit({173, 50, 25, 21}, 3),
              PanelRow::bar({68, 82, 105, 25}, fx->hOffset, 0, 100).page(5).ticks(10).intEdit({173, 82, 25, 21}, 5),
              PanelRow::bar({68, 136, 105, 25}, fx->vwl, 0, 100).page(5).ticks(10).intEdit({173, 136, 25, 21}, 7),
              PanelRow::bar({68, 168, 105, 25}, fx->va, 0, 100).page(5).ticks(10).intEdit({173, 168, 25, 21}, 9),
              PanelRow::bar({68, 200, 105, 25}, fx->vOffset, 0, 100).page(5).ticks(10).intEdit({173, 200, 25, 21}, 11),
              PanelRow::checkBox({12, 268, 97, 17}, fx->hq, 49578),
          });

    borderPixels_ = std::make_unique<TComboBox>();
    borderPixels_->SetParent(this);
    borderPixels_->SetBounds(120, 240, 81, 21);
    // A drop-down list, so only the listed entries can be chosen. SetText makes one entry from
    // each line of the loaded string.
    borderPixels_->SetStyle(csDropDownList);
    borderPixels_->Items().SetText(LoadRStrG(49999).c_str());
    // Ignored while the panel loads its controls. Otherwise the selected position is stored as
    // border directly.
    borderPixels_->OnChange = [this](TWinControl*) {
        if (loading())
            return;
        fx_->border = borderPixels_->ItemIndex();
        ParamsChanged();
    };
    UpdateControls();
}

TFxPlanarWavesDlg::~TFxPlanarWavesDlg()
{
    // Cleared first because the handler captures this.
    borderPixels_->OnChange = nullptr;
}

void TFxPlanarWavesDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // borderPixels_ is made after build, so a call before it exists only runs the base's part.
    if (borderPixels_)
        borderPixels_->SetItemIndex(fx_->border);
}
