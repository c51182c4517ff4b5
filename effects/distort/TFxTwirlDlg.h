// The panel of Warp: one bar from left to right rotation.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class FxTwirl;
class TLabel;

class TFxTwirlDlg : public InternEffectPanel {
public:
    TFxTwirlDlg(TForm* owner, FxTwirl* effect);
    ~TFxTwirlDlg() override;

private:
    std::unique_ptr<TLabel> left_;
    std::unique_ptr<TLabel> right_;
};
