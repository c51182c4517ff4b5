// The panel base of the rotation and zoom blurs.
#include "effects/blur/TFxModeBoxDlg.h"

#include "effects/framework/InternEffect.h"

#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

// mode_ is a reference, so the parameter must outlive the panel.
TFxModeBoxDlg::TFxModeBoxDlg(TForm* owner, InternEffect* effect, IntParam& mode) : InternEffectPanel(owner, effect), mode_(mode) {}

TFxModeBoxDlg::~TFxModeBoxDlg()
{
    if (modeBox_)
        modeBox_->OnChange = nullptr;
}

void TFxModeBoxDlg::addModeBox(PanelBounds at, int itemsTextId)
{
    // The drop-down list style allows only the listed items, so the item index stored in mode_ is
    // always one of them.
    modeBox_ = std::make_unique<TComboBox>();
    modeBox_->SetParent(this);
    modeBox_->SetStyle(csDropDownList);
    modeBox_->SetBounds(at.left, at.top, at.width, at.height);
    modeBox_->Items().SetText(LoadRStrG(itemsTextId).c_str());
    modeBox_->OnChange = [this](TWinControl*) {
        // Changes raised while loading() is true are ignored, so showing the parameter does not
        // write it back.
        if (loading())
            return;
        mode_ = modeBox_->ItemIndex();
        ParamsChanged();
    };
}

void TFxModeBoxDlg::UpdateControls()
{
    InternEffectPanel::UpdateControls();
    // A panel that never called addModeBox has no list and runs only the base update.
    if (modeBox_)
        modeBox_->SetItemIndex(mode_);
}
