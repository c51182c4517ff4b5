// The panel of Gamma correction.
#include "effects/colour/TFxGammaDlg.h"

#include "effects/colour/FxGamma.h"

#include "libs/GUI/NumberEdit.h"
#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

TFxGammaDlg::TFxGammaDlg(TForm* owner, FxGamma* fx) : InternEffectPanel(owner, fx), fx_(fx)
{
    build(208, 167,
          {
              PanelRow::label({12, 2}, 49960),
              PanelRow::label({12, 50}, 49549),
              PanelRow::label({12, 98}, 49338),
              PanelRow::bar({0, 20, 169, 25}, fx->red, 25, 700).scale(100).page(10).ticks(25).floatEdit({168, 20, 33, 21}, 4),
              PanelRow::bar({0, 68, 169, 25}, fx->green, 25, 700).scale(100).page(10).ticks(25).floatEdit({168, 68, 33, 21}, 5),
              PanelRow::bar({0, 116, 169, 25}, fx->blue, 25, 700).scale(100).page(10).ticks(25).floatEdit({168, 116, 33, 21}, 6),
              PanelRow::checkBox({8, 144, 185, 17}, fx->bind, 49623),
          });
    // c is captured by value, so each lambda keeps its own channel: 0 red, 1 green, 2 blue.
    for (int c = 0; c < 3; ++c) {
        Bar(kRedRow + c)->OnChange = [this, c](TWinControl*) { barChanged(c); };
        static_cast<TFloatEdit*>(Edit(kRedRow + c))->OnChange = [this, c](TWinControl*) { editChanged(c); };
    }
    // Linking the channels changes no pixel: no preview is asked for.
    CheckBox(kBindRow)->OnClick = [this](TWinControl*) {
        if (!loading())
            fx_->bind = CheckBox(kBindRow)->Checked();
    };
}

FloatParam& TFxGammaDlg::gamma(int channel) const
{
    // Any channel other than 0 or 1 gives blue.
    return channel == 0 ? fx_->red : channel == 1 ? fx_->green : fx_->blue;
}

void TFxGammaDlg::barChanged(int channel)
{
    if (loading())
        return;
    FloatParam& g = gamma(channel);
    // The value before the move is kept, so the difference can be passed on to the linked
    // channels.
    const float old = g;
    // The bar counts in hundredths: position 125 gives 1.25, and its range of 25 to 700 gives 0.25
    // to 7.00.
    g = float(Bar(kRedRow + channel)->Position() * 0.01);
    // A linked channel's value arrives here while the moved one is being handled.
    if (updating_)
        return;
    static_cast<TFloatEdit*>(Edit(kRedRow + channel))->SetPosition(g);
    if (fx_->bind)
        moveLinked(channel, g - old);
    ParamsChanged();
}

void TFxGammaDlg::editChanged(int channel)
{
    if (loading())
        return;
    FloatParam& g = gamma(channel);
    const float old = g;
    g = static_cast<TFloatEdit*>(Edit(kRedRow + channel))->Position();
    if (updating_)
        return;
    // The cast truncates, so an edit value of 1.257 puts the bar at 125.
    Bar(kRedRow + channel)->SetPosition(int(g * 100.0f));
    if (fx_->bind)
        moveLinked(channel, g - old);
    ParamsChanged();
}

void TFxGammaDlg::moveLinked(int channel, float delta)
{
    // While updating_ is set, the handlers of the two linked channels only store their values, so
    // they neither move the other channels again nor ask for previews; the caller asks for one
    // preview afterwards.
    updating_ = true;
    for (int c = 0; c < 3; ++c) {
        if (c == channel)
            continue;
        // The edit holds the channel within its range, so a linked channel stops at the limits.
        auto* edit = static_cast<TFloatEdit*>(Edit(kRedRow + c));
        // With a delta of 0.50, a green of 1.20 becomes 1.70 in its edit.
        edit->SetPosition(edit->Position() + delta);
        // The bar reads the value back from the edit, so it follows the edit after the edit has
        // held the value within its range.
        Bar(kRedRow + c)->SetPosition(int(edit->Position() * 100.0f));
    }
    updating_ = false;
}
