// The panel of Gamma correction: a bar and an edit per channel and a check box that links the
// three, so that moving one channel moves the two others by the same amount.
#pragma once
#include "effects/framework/InternEffectPanel.h"

class FxGamma;
class FloatParam;

class TFxGammaDlg : public InternEffectPanel {
public:
    TFxGammaDlg(TForm* owner, FxGamma* effect);

    // Table rows of the red, green and blue bars (with their edits) and of the check box.
    static constexpr int kRedRow = 3, kGreenRow = 4, kBlueRow = 5, kBindRow = 6;

private:
    void barChanged(int channel);
    void editChanged(int channel);
    // Moves the two channels other than the given one by delta, edit first, then bar.
    void moveLinked(int channel, float delta);
    FloatParam& gamma(int channel) const;

    FxGamma* fx_;
    // Set while a linked channel is moved: its bar handler only stores the value.
    bool updating_ = false;
};
