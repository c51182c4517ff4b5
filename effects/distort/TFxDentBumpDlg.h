// The panel of Dent/bump: one bar from bump to dent with its edit, and the quality switch.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class FxDentBump;
class TLabel;

class TFxDentBumpDlg : public InternEffectPanel {
public:
    TFxDentBumpDlg(TForm* owner, FxDentBump* effect);
    ~TFxDentBumpDlg() override;

private:
    std::unique_ptr<TLabel> bump_;
    std::unique_ptr<TLabel> dent_;
};
