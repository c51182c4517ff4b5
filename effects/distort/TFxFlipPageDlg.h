// The panel of Flip page: the corner on four grouped buttons, the direction of the turn, the
// triangle's width and height, and the background and back-side colours.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>
#include <vector>

class FxFlipPage;
class TBitBtn;
class TLabel;
class TRadioButton;
class TSpeedButton;

class TFxFlipPageDlg : public InternEffectPanel {
public:
    TFxFlipPageDlg(TForm* owner, FxFlipPage* effect);
    ~TFxFlipPageDlg() override;

    void UpdateControls() override;
    // The corner buttons by the corner they turn: 0 right top, 1 right bottom, 2 left top, 3 left bottom.
    TSpeedButton* CornerButton(int edge) const { return corners_[edge].get(); }
    TRadioButton* HorzRadio() const { return horz_.get(); }
    TRadioButton* VertRadio() const { return vert_.get(); }
    TBitBtn* BackButton() const { return backButton_.get(); }
    TBitBtn* PaperButton() const { return paperButton_.get(); }

private:
    FxFlipPage* fx_;
    std::unique_ptr<TSpeedButton> corners_[4];
    std::unique_ptr<TRadioButton> horz_;
    std::unique_ptr<TRadioButton> vert_;
    std::unique_ptr<TBitBtn> backButton_;
    std::unique_ptr<TBitBtn> paperButton_;
    std::vector<std::unique_ptr<TLabel>> captions_;
    bool updating_ = false;
};
