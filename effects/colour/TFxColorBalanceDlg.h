// The panel of Colour balance: a bar and an edit per colour for the tonal range chosen with the
// radio buttons, a switch that moves the three colours together, and the brightness switch.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class FxColorBalance;
class GcCheckBox;
class TCheckBox;
class TGroupBox;
class TIntEdit;
class TLabel;
class TRadioButton;
class TTrackBar;

class TFxColorBalanceDlg : public InternEffectPanel {
public:
    TFxColorBalanceDlg(TForm* owner, FxColorBalance* effect);
    ~TFxColorBalanceDlg() override;

    void UpdateControls() override;

    // colour 0 red, 1 green, 2 blue; range 0 shadows, 1 mid tones, 2 highlights.
    TTrackBar* ColourBar(int colour) const { return bars_[colour].get(); }
    TIntEdit* ColourEdit(int colour) const { return edits_[colour].get(); }
    TRadioButton* RangeRadio(int range) const { return radios_[range].get(); }
    TCheckBox* ConnectBox() const;
    TCheckBox* BrightBox() const { return brightBox_.get(); }

private:
    void barChanged(int colour);
    void editChanged(int colour);
    // Moves the two other colours by delta when connected, then stores this colour's shift.
    void applyDelta(int colour, int delta);

    FxColorBalance* fx_;
    std::unique_ptr<TGroupBox> colourGroup_, rangeGroup_;
    std::unique_ptr<TLabel> labels_[3];
    std::unique_ptr<TTrackBar> bars_[3];
    std::unique_ptr<TIntEdit> edits_[3];
    GcCheckBox* connectBox_ = nullptr;
    std::unique_ptr<TRadioButton> radios_[3];
    std::unique_ptr<TCheckBox> brightBox_;
    bool updating_ = false;
};
