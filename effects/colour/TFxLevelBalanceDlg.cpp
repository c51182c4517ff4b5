// The panel of Level balance.
#include "effects/colour/TFxLevelBalanceDlg.h"

#include "effects/colour/FxLevelBalance.h"
#include "effects/colour/WhitePoint.h"
#include "ui/controls/HiLoBar.h"
#include "ui/controls/Histogram.h"

#include "libs/GCL/GStringTable.h"
#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

#include <cmath>

namespace {

// Creates a control, makes this panel its parent and places it; the caller keeps ownership through
// the returned pointer.
template <class C>
std::unique_ptr<C> placed(TForm* parent, int left, int top, int width, int height)
{
    auto c = std::make_unique<C>();
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// Level edits are all 33 x 21 and limited to 0 to 255; only their place and tab order differ.
std::unique_ptr<TIntEdit> levelEdit(TForm* parent, int left, int top, int tab)
{
    auto e = placed<TIntEdit>(parent, left, top, 33, 21);
    e->SetMin(0);
    e->SetMax(255);
    e->SetTabOrder(tab);
    return e;
}

} // namespace

// Every level control edits the entry of the channel returned by shown(), and the updating_ flag
// is raised while UpdateControls loads that channel so that the loading does not write back.
TFxLevelBalanceDlg::TFxLevelBalanceDlg(TForm* owner, FxLevelBalance* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    build(208, 261,
          {
              PanelRow::label({12, 12}, 49620),
              PanelRow::label({60, 52}, 49439),
              PanelRow::label({60, 188}, 49251),
              PanelRow::label({16, 220}, 49524),
          });
    // The two range captions stand without a colon.
    Label(1)->SetCaption(LoadRStrG(49439).c_str());
    Label(2)->SetCaption(LoadRStrG(49251).c_str());

    channel_ = placed<TComboBox>(this, 54, 8, 73, 21);
    channel_->SetStyle(csDropDownList);
    channel_->Items().SetText(LoadRStrG(49540).c_str());
    channel_->OnChange = [this](TWinControl*) {
        if (updating_)
            return;
        // After the mode changes, UpdateControls reloads every control with the newly shown
        // channel's values; this handler itself calls no ParamsChanged.
        fx_->mode = channel_->ItemIndex();
        UpdateControls();
    };

    inLowEdit_ = levelEdit(this, 8, 48, 1);
    inHiEdit_ = levelEdit(this, 152, 48, 3);
    outLowEdit_ = levelEdit(this, 8, 184, 7);
    outHiEdit_ = levelEdit(this, 152, 184, 6);
    inBar_ = placed<THiLoBar>(this, 4, 76, 197, 11);
    inBar_->SetDown(true);
    outBar_ = placed<THiLoBar>(this, 4, 168, 197, 11);
    ramp_ = placed<TGradientBar>(this, 8, 153, 193, 18);
    // i * 0x010101 puts i into red, green and blue alike, so the entries run from black to white
    // in 256 greys, e.g. 128 gives 0x808080.
    for (int i = 0; i < 256; ++i)
        ramp_->FColors[i] = TColor(uint32_t(i) * 0x010101u);

    inLowEdit_->OnChange = [this](TWinControl*) { levelEdited(*inLowEdit_, fx_->inLow.data(), *inBar_, false); };
    inHiEdit_->OnChange = [this](TWinControl*) { levelEdited(*inHiEdit_, fx_->inHigh.data(), *inBar_, true); };
    outLowEdit_->OnChange = [this](TWinControl*) { levelEdited(*outLowEdit_, fx_->outLow.data(), *outBar_, false); };
    outHiEdit_->OnChange = [this](TWinControl*) { levelEdited(*outHiEdit_, fx_->outHigh.data(), *outBar_, true); };
    // Stores both marks of the bar for the shown channel, high first, copies them into the two
    // edits and then moves the arrows to the new levels.
    auto barMoved = [this](THiLoBar& bar, int32_t* lows, int32_t* highs, TIntEdit& lowEdit, TIntEdit& highEdit) {
        if (updating_)
            return;
        const int k = shown();
        highs[k] = bar.PositionHi();
        lows[k] = bar.PositionLo();
        highEdit.SetPosition(highs[k]);
        lowEdit.SetPosition(lows[k]);
        syncArrows();
        ParamsChanged();
    };
    inBar_->OnChange = [this, barMoved](TWinControl*) {
        barMoved(*inBar_, fx_->inLow.data(), fx_->inHigh.data(), *inLowEdit_, *inHiEdit_);
    };
    outBar_->OnChange = [this, barMoved](TWinControl*) {
        barMoved(*outBar_, fx_->outLow.data(), fx_->outHigh.data(), *outLowEdit_, *outHiEdit_);
    };

    // The arrows step a level by one: the level of the shown channel and its bar mark follow, the
    // edit shows it.
    struct Arrow {
        int left, top;
        TIntEdit* edit;
        int32_t* levels;
        THiLoBar* bar;
        bool high;
    } const arrows[4] = {
        {41, 48, inLowEdit_.get(), fx_->inLow.data(), inBar_.get(), false},
        {185, 48, inHiEdit_.get(), fx_->inHigh.data(), inBar_.get(), true},
        {41, 184, outLowEdit_.get(), fx_->outLow.data(), outBar_.get(), false},
        {185, 184, outHiEdit_.get(), fx_->outHigh.data(), outBar_.get(), true},
    };
    for (int n = 0; n < 4; ++n) {
        // Each lambda takes its own copy of a, so its pointers stay usable after this local table
        // goes out of scope.
        const Arrow a = arrows[n];
        arrows_[n] = placed<TUpDown>(this, a.left, a.top, 10, 21);
        arrows_[n]->Min = 0;
        arrows_[n]->Max = 255;
        // The arrow's new value is written into its level edit.
        arrows_[n]->Associate = [edit = a.edit](int v) { edit->SetPosition(v); };
        // The stored level and the bar mark take the arrow's next value as the step happens; a
        // preview is asked for unless UpdateControls is loading.
        arrows_[n]->OnChangingEx = [this, a](TUpDown*, bool&, int next, TUpDownDirection) {
            if (updating_)
                return;
            a.levels[shown()] = next;
            if (a.high)
                a.bar->SetPositionHi(next);
            else
                a.bar->SetPositionLo(next);
            ParamsChanged();
        };
    }

    histogram_ = placed<THistogram>(this, 8, 88, 193, 64);
    histogram_->SetSolidRed(true);
    histogram_->SetSolidGreen(true);
    histogram_->SetSolidBlue(true);
    histogram_->SetSolidGray(true);

    gammaBar_ = placed<TTrackBar>(this, 0, 232, 161, 25);
    // The 0 to 200 range is the logarithmic scale of gammaBarPosition; a frequency of 200 puts
    // ticks only at the two ends.
    gammaBar_->SetRange(0, 200);
    gammaBar_->SetFrequency(200);
    gammaBar_->SetPosition(100);
    gammaBar_->SetTickMarks(tmBottomRight);
    HideTrackBarSelRange(gammaBar_.get());
    gammaEdit_ = placed<TFloatEdit>(this, 162, 232, 41, 21);
    // 0.1 and 10 are the gammas at bar positions 0 and 200.
    gammaEdit_->SetMin(0.1f);
    gammaEdit_->SetMax(10.0f);
    gammaEdit_->SetPosition(1.0f);
    gammaEdit_->SetTabOrder(10);
    // The bar moves whenever its position changes, by code too: the gamma then is the bar's.
    gammaBar_->OnChange = [this](TWinControl*) {
        // Only loading() stops this handler, not updating_, so a move made by UpdateControls is
        // stored like a move made by the user.
        if (loading())
            return;
        const int k = shown();
        // Position 150 gives 10^1.5 / 10, which is about 3.16.
        fx_->gamma[size_t(k)] = gammaOfBar(gammaBar_->Position());
        gammaEdit_->SetPosition(float(fx_->gamma[size_t(k)]));
        ParamsChanged();
    };
    gammaEdit_->OnChange = [this](TWinControl*) {
        // Modified() passes only the user's own edits, so a value set by code is not stored back.
        if (updating_ || !gammaEdit_->Modified())
            return;
        fx_->gamma[size_t(shown())] = gammaEdit_->Position();
        gammaBar_->SetPosition(gammaBarPosition(fx_->gamma[size_t(shown())]));
        ParamsChanged();
    };
    whiteBalance_ = std::make_unique<WhitePointButton>(this, 150, 5);
}

TFxLevelBalanceDlg::~TFxLevelBalanceDlg()
{
    // The white-point button is destroyed before the other controls, and the gamma handler is
    // cleared so that a change raised during teardown does not reach this panel.
    whiteBalance_.reset();
    if (gammaBar_)
        gammaBar_->OnChange = nullptr;
}

void TFxLevelBalanceDlg::releaseWhiteBalance()
{
    if (whiteBalance_)
        whiteBalance_->release();
}

int TFxLevelBalanceDlg::shown() const
{
    // The channel list's mode is mapped to an index into the per-channel arrays by FxLevelBalance.
    return FxLevelBalance::channelParamIndex(fx_->mode);
}

int TFxLevelBalanceDlg::gammaBarPosition(double gamma)
{
    // Adding 0.5 rounds to the nearest position: gamma 2 gives 100 * log10(20) = 130.1, so 130;
    // gamma 0.1 gives 0 and gamma 10 gives 200.
    return int(100.0 * std::log10(10.0 * gamma) + 0.5);
}

double TFxLevelBalanceDlg::gammaOfBar(int position)
{
    // The inverse of gammaBarPosition: position 130 gives 10^1.3 / 10, about 1.995, so a gamma
    // does not always survive a round trip through the bar.
    return std::pow(10.0, position / 100.0) / 10.0;
}

void TFxLevelBalanceDlg::levelEdited(TIntEdit& edit, int32_t* levels, THiLoBar& bar, bool high)
{
    if (updating_ || !edit.Modified())
        return;
    // The edit's value becomes the shown channel's level, and the bar mark named by high follows
    // it.
    levels[shown()] = edit.Position();
    if (high)
        bar.SetPositionHi(edit.Position());
    else
        bar.SetPositionLo(edit.Position());
    syncArrows();
    ParamsChanged();
}

// The arrows step from the level the edit shows.
void TFxLevelBalanceDlg::syncArrows()
{
    const size_t k = size_t(shown());
    // The values are in the order of arrows_: in low, in high, out low, out high.
    const int32_t levels[4] = {fx_->inLow[k], fx_->inHigh[k], fx_->outLow[k], fx_->outHigh[k]};
    for (int n = 0; n < 4; ++n)
        if (arrows_[n])
            arrows_[n]->SetPosition(levels[n]);
}

void TFxLevelBalanceDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    const size_t k = size_t(shown());
    // updating_ is raised so that the edits, bars and arrows set below do not store their values
    // back or ask for previews.
    updating_ = true;
    inLowEdit_->SetPosition(fx_->inLow[k]);
    inHiEdit_->SetPosition(fx_->inHigh[k]);
    outLowEdit_->SetPosition(fx_->outLow[k]);
    outHiEdit_->SetPosition(fx_->outHigh[k]);
    inBar_->SetPositionLo(fx_->inLow[k]);
    inBar_->SetPositionHi(fx_->inHigh[k]);
    outBar_->SetPositionLo(fx_->outLow[k]);
    outBar_->SetPositionHi(fx_->outHigh[k]);
    syncArrows();
    channel_->SetItemIndex(fx_->mode);
    // Only the shown channel's curve: 0 grey, 1 red, 2 green, 3 blue.
    histogram_->SetRed(false);
    histogram_->SetGreen(false);
    histogram_->SetBlue(false);
    histogram_->SetGray(false);
    // Any mode other than 0 to 3 leaves every curve hidden.
    switch (fx_->mode) {
    case 0: histogram_->SetGray(true); break;
    case 1: histogram_->SetRed(true); break;
    case 2: histogram_->SetGreen(true); break;
    case 3: histogram_->SetBlue(true); break;
    default: break;
    }
    updating_ = false;
    // When this moves the slider, its handler stores the slider's gamma, as on every move.
    gammaBar_->SetPosition(gammaBarPosition(fx_->gamma[k]));
    // If the bar handler ran, the stored gamma has already been rounded to the bar's scale (2.0
    // becomes about 1.995), and the edit shows the rounded value.
    gammaEdit_->SetPosition(float(fx_->gamma[k]));
}
