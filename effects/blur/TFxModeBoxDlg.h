// The panel base of the rotation and zoom blurs: the table's rows and a drop-down list of the
// blur's three modes, whose item index is the Mode parameter.
#pragma once
#include "effects/framework/InternEffectPanel.h"

#include <memory>

class IntParam;
class TComboBox;

class TFxModeBoxDlg : public InternEffectPanel {
public:
    ~TFxModeBoxDlg() override;
    void UpdateControls() override;
    TComboBox* ModeBox() const { return modeBox_.get(); }

protected:
    TFxModeBoxDlg(TForm* owner, InternEffect* effect, IntParam& mode);
    // Makes the list at the place given with the lines of the text as items.
    void addModeBox(PanelBounds at, int itemsTextId);

private:
    IntParam& mode_;
    std::unique_ptr<TComboBox> modeBox_;
};
