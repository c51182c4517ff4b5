// The panel of Tone curve: the curve editor on the shown channel between two grey ramps, the
// channel and mode choices, delete and smooth, and the white-point button.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class FxToneCurve;
class TButton;
class TComboBox;
class TCurveEdit;
class TGradientBar;
class WhitePointButton;

class TFxToneCurveDlg : public InternEffectPanel {
public:
    TFxToneCurveDlg(TForm* owner, FxToneCurve* effect);
    ~TFxToneCurveDlg() override;

    void UpdateControls() override;

    // The editor shows channel c (0 master, 1 red, 2 green, 3 blue), in the editor's mode.
    void selectChannel(int c);
    // The editing mode for the effect and the editor; asks for a preview.
    void setMode(int m);
    // The white-point button up again (the white-point tool was left).
    void releaseWhiteBalance();

    int shownChannel() const { return shown_; }
    TCurveEdit* CurveEdit() const { return curve_.get(); }
    TComboBox* ChannelBox() const { return channelBox_.get(); }
    TComboBox* ModeBox() const { return modeBox_.get(); }
    TButton* DelButton() const { return delButton_.get(); }
    TButton* SmButton() const { return smButton_.get(); }
    WhitePointButton* WhiteBalanceButton() const { return whiteBalance_.get(); }

private:
    FxToneCurve* fx_;
    int shown_ = 0;
    std::unique_ptr<TCurveEdit> curve_;
    std::unique_ptr<TGradientBar> outRamp_, inRamp_;
    std::unique_ptr<TComboBox> channelBox_, modeBox_;
    std::unique_ptr<TButton> delButton_, smButton_;
    std::unique_ptr<WhitePointButton> whiteBalance_;
    bool updating_ = false;
};
