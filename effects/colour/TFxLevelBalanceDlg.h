// The panel of Level balance: the channel choice, input and output levels as edits and level
// bars, and the gamma as a logarithmic bar with its edit, all for the channel shown.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class FxLevelBalance;
class TComboBox;
class TFloatEdit;
class TGradientBar;
class THiLoBar;
class TIntEdit;
class TTrackBar;
class TUpDown;
class THistogram;
class WhitePointButton;

class TFxLevelBalanceDlg : public InternEffectPanel {
public:
    TFxLevelBalanceDlg(TForm* owner, FxLevelBalance* effect);
    ~TFxLevelBalanceDlg() override;

    void UpdateControls() override;
    // The white-point button up again (the white-point tool was left).
    void releaseWhiteBalance();

    // Gamma bar position of a gamma: 0 is 0.1, 100 is 1, 200 is 10.
    static int gammaBarPosition(double gamma);
    static double gammaOfBar(int position);

    TComboBox* Channel() const { return channel_.get(); }
    TIntEdit* InLowEdit() const { return inLowEdit_.get(); }
    TIntEdit* InHiEdit() const { return inHiEdit_.get(); }
    TIntEdit* OutLowEdit() const { return outLowEdit_.get(); }
    TIntEdit* OutHiEdit() const { return outHiEdit_.get(); }
    THiLoBar* InBar() const { return inBar_.get(); }
    THiLoBar* OutBar() const { return outBar_.get(); }
    TTrackBar* GammaBar() const { return gammaBar_.get(); }
    TFloatEdit* GammaEdit() const { return gammaEdit_.get(); }
    // The arrows beside the level edits, in the edits' order: in low, in high, out low, out high.
    TUpDown* LevelArrows(int n) const { return arrows_[n].get(); }
    THistogram* Histogram() const { return histogram_.get(); }
    WhitePointButton* WhiteBalanceButton() const { return whiteBalance_.get(); }

private:
    int shown() const;
    void syncArrows();
    // A level edit left by the user: the parameter and the bar mark follow.
    void levelEdited(TIntEdit& edit, int32_t* levels, THiLoBar& bar, bool high);

    FxLevelBalance* fx_;
    std::unique_ptr<TComboBox> channel_;
    std::unique_ptr<TIntEdit> inLowEdit_, inHiEdit_, outLowEdit_, outHiEdit_;
    std::unique_ptr<THiLoBar> inBar_, outBar_;
    std::unique_ptr<TGradientBar> ramp_;
    std::unique_ptr<TTrackBar> gammaBar_;
    std::unique_ptr<TFloatEdit> gammaEdit_;
    std::unique_ptr<TUpDown> arrows_[4];
    std::unique_ptr<THistogram> histogram_;
    std::unique_ptr<WhitePointButton> whiteBalance_;
    bool updating_ = false;
};
