// The panel of Tone curve.
#include "effects/colour/TFxToneCurveDlg.h"

#include "effects/colour/FxToneCurve.h"
#include "effects/colour/WhitePoint.h"
#include "ui/controls/CurveEdit.h"
#include "ui/controls/HiLoBar.h"

#include "libs/GCL/GStringTable.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include <algorithm>

namespace {

template <class C>
std::unique_ptr<C> placed(TForm* parent, int left, int top, int width, int height)
{
    auto c = std::make_unique<C>();
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// Fills a ramp with 256 greys, black to white; the vertical ramp lies beside the curve and the
// horizontal one lies beneath it.
std::unique_ptr<TGradientBar> greyRamp(TForm* parent, int left, int top, int width, int height, bool vertical)
{
    auto ramp = placed<TGradientBar>(parent, left, top, width, height);
    ramp->SetOrientation(vertical ? gbVertical : gbHorizontal);
    for (int i = 0; i < 256; ++i)
        ramp->FColors[i] = TColor(uint32_t(i) * 0x010101u);
    return ramp;
}

} // namespace

TFxToneCurveDlg::TFxToneCurveDlg(TForm* owner, FxToneCurve* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    build(208, 297,
          {
              PanelRow::label({12, 208}, 49620),
              PanelRow::label({12, 252}, 49763),
          });
    outRamp_ = greyRamp(this, 6, 4, 18, 177, true);
    inRamp_ = greyRamp(this, 24, 182, 177, 18, false);
    curve_ = placed<TCurveEdit>(this, 24, 4, 177, 177);
    // The curve edits the selected channel directly, so here only a preview is asked for.
    curve_->OnChange = [this](TWinControl*) { ParamsChanged(); };

    channelBox_ = placed<TComboBox>(this, 12, 224, 97, 21);
    channelBox_->SetStyle(csDropDownList);
    channelBox_->Items().SetText(LoadRStrG(49966).c_str());
    channelBox_->OnChange = [this](TWinControl*) {
        if (updating_)
            return;
        const int i = channelBox_->ItemIndex();
        // Any index outside 1 to 3, including -1 when nothing is selected, falls back to channel
        // 0.
        selectChannel(i >= 1 && i <= 3 ? i : 0);
    };
    modeBox_ = placed<TComboBox>(this, 12, 268, 97, 21);
    modeBox_->SetStyle(csDropDownList);
    modeBox_->Items().SetText(LoadRStrG(49721).c_str());
    modeBox_->OnChange = [this](TWinControl*) {
        if (!updating_)
            setMode(modeBox_->ItemIndex());
    };

    delButton_ = placed<TButton>(this, 124, 206, 73, 25);
    delButton_->SetCaption(LoadRStrG(49700).c_str());
    delButton_->OnClick = [this](TWinControl*) {
        // The shown channel is reset in place; UpdateControls redraws the curve before the preview
        // is asked for.
        fx_->channel(shown_).reset();
        UpdateControls();
        ParamsChanged();
    };
    smButton_ = placed<TButton>(this, 124, 236, 73, 25);
    smButton_->SetCaption(LoadRStrG(49538).c_str());
    smButton_->OnClick = [this](TWinControl*) {
        fx_->channel(shown_).smooth();
        UpdateControls();
        ParamsChanged();
    };

    // The curve is given its channel before its mode; setMode(1) also calls ParamsChanged while
    // the panel is still being built.
    selectChannel(0);
    setMode(1);
    whiteBalance_ = std::make_unique<WhitePointButton>(this, 145, 268);
}

TFxToneCurveDlg::~TFxToneCurveDlg()
{
    // The white-point button goes first, and the handlers are cleared so that no change raised
    // during teardown reaches this half-destroyed panel.
    whiteBalance_.reset();
    if (curve_)
        curve_->OnChange = nullptr;
    if (channelBox_)
        channelBox_->OnChange = nullptr;
    if (modeBox_)
        modeBox_->OnChange = nullptr;
}

void TFxToneCurveDlg::selectChannel(int c)
{
    // Any channel outside 1 to 3 becomes 0, so shown_ can always be used with fx_->channel().
    shown_ = c >= 1 && c <= 3 ? c : 0;
    curve_->SetChannel(&fx_->channel(shown_));
    UpdateControls();
}

void TFxToneCurveDlg::setMode(int m)
{
    // Out-of-range modes are clamped: 5 becomes 2 and -1 becomes 0.
    fx_->mode = std::clamp(m, 0, 2);
    curve_->SetMode(uint8_t(int32_t(fx_->mode)));
    UpdateControls();
    ParamsChanged();
}

void TFxToneCurveDlg::releaseWhiteBalance()
{
    if (whiteBalance_)
        whiteBalance_->release();
}

void TFxToneCurveDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    updating_ = true;
    // Invalidate makes the curve redraw, so a reset or smoothed channel shows at once.
    curve_->Invalidate();
    modeBox_->SetItemIndex(fx_->mode);
    channelBox_->SetItemIndex(shown_);
    // The smooth button is enabled only in mode 0.
    smButton_->SetEnabled(fx_->mode == 0);
    updating_ = false;
}
