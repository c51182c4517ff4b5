// The panel of Flip page.
#include "effects/distort/TFxFlipPageDlg.h"

#include "effects/distort/FxFlipPage.h"
#include "effects/distort/PanelLabels.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

namespace {

// The glyphs by corner, drawn by the skin generator.
const char* const kCornerGlyphs[4] = {"BMP_FLIPPAGE_RT", "BMP_FLIPPAGE_RB", "BMP_FLIPPAGE_LT", "BMP_FLIPPAGE_LB"};

} // namespace

// fx_ keeps the effect under its own type for the corner and direction handlers and for
// UpdateControls.
TFxFlipPageDlg::TFxFlipPageDlg(TForm* owner, FxFlipPage* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    build(210, 222,
          {
              PanelRow::label({16, 8}, 49419),
              PanelRow::label({104, 8}, 49956),
              PanelRow::label({10, 80}, 49341),
              PanelRow::bar({2, 92, 159, 31}, fx->width, 1, 100).page(10).ticks(5).intEdit({160, 92, 33, 21}, 4),
              PanelRow::label({11, 124}, 49579),
              PanelRow::bar({2, 136, 159, 31}, fx->height, 1, 100).page(10).ticks(5).intEdit({160, 136, 33, 21}, 5),
              PanelRow::label({62, 200}, 49970),
          });
    // Captions outside the row table: the first two stand right of the width and height edits and
    // share one string id.
    captions_.push_back(distort::plainLabel(this, 196, 96, 50722));
    captions_.push_back(distort::plainLabel(this, 197, 140, 50722));
    captions_.push_back(distort::plainLabel(this, 55, 172, 49568));
    // Buttons by corner: right top, right bottom, left top, left bottom.
    const int place[4][2] = {{32, 24}, {32, 48}, {8, 24}, {8, 48}};
    for (int edge = 0; edge < 4; ++edge) {
        auto button = std::make_unique<TSpeedButton>();
        button->SetParent(this);
        button->SetBounds(place[edge][0], place[edge][1], 24, 24);
        // A shared nonzero GroupIndex makes the four speed buttons one group in which only one
        // stays down.
        button->GroupIndex = 1;
        TBitmap glyph;
        // A glyph that fails to load leaves the button without a picture instead of stopping the
        // panel.
        if (distort::loadResourceGlyph(kCornerGlyphs[edge], glyph))
            button->SetGlyph(&glyph);
        // edge is captured by value, so each button writes its own corner 0..3. updating_ silences
        // the handler while UpdateControls sets the buttons from the effect.
        button->OnClick = [this, edge](TWinControl*) {
            if (updating_)
                return;
            fx_->edge = edge;
            ParamsChanged();
        };
        corners_[edge] = std::move(button);
    }
    // Shared by both radio buttons: vertical becomes true exactly when the horizontal button is
    // not checked.
    auto chosen = [this] {
        if (updating_)
            return;
        fx_->vertical = !horz_->Checked();
        ParamsChanged();
    };
    horz_ = distort::radioButton(this, 96, 28, 97, 49582, chosen);
    vert_ = distort::radioButton(this, 96, 52, 81, 50144, chosen);
    backButton_ = distort::colourButton(this, this, 120, 168, fx->backgroundColor);
    paperButton_ = distort::colourButton(this, this, 120, 196, fx->paperColor);
    // Runs only after every control exists, so the corner buttons, radios and swatches show the
    // effect's values from the start.
    UpdateControls();
}

TFxFlipPageDlg::~TFxFlipPageDlg()
{
    // The handlers capture this, and the controls outlive this body until the members are
    // destroyed, so the handlers are cleared first.
    for (auto& b : corners_)
        b->OnClick = nullptr;
    horz_->OnClick = nullptr;
    vert_->OnClick = nullptr;
    backButton_->OnClick = nullptr;
    paperButton_->OnClick = nullptr;
}

void TFxFlipPageDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // paperButton_ is the last control the constructor makes. A call that comes before it exists
    // stops after the base's part, before touching controls that may not exist yet.
    if (!paperButton_)
        return;
    updating_ = true;
    const int edge = fx_->edge;
    // An edge outside 0..3 leaves every corner button as it was instead of indexing past corners_.
    if (edge >= 0 && edge < 4)
        corners_[edge]->SetDown(true);
    (fx_->vertical ? vert_ : horz_)->SetChecked(true);
    updating_ = false;
    // The stored colours are int32 fields. Converting through int32_t to uint32_t hands
    // DisplayColor the same 32 bits.
    distort::paintSwatch(*backButton_, DisplayColor(uint32_t(int32_t(fx_->backgroundColor))));
    distort::paintSwatch(*paperButton_, DisplayColor(uint32_t(int32_t(fx_->paperColor))));
}
