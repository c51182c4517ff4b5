// The preset naming dialog.
#include "effects/stylize/TPSaveDialog.h"

#include "platform/vcl/ChoiceCtrls.h"
#include "platform/vcl/StdCtrls.h"

#include "libs/GCL/GStringTable.h"

TPSaveDialog::TPSaveDialog(TForm* owner) : DialogSkinForm(owner, true)
{
    SetCaption(LoadRStrG(49456));
    // The client area is 226 by 70; the non-client sizes are added so the form's outer size leaves
    // that much inside.
    SetFormSize(GSize(226 + GetNcWidth(false), 70 + GetNcHeight(false)));
    PlaceOnMainWindow();
    label_ = std::make_unique<TLabel>();
    label_->SetParent(this);
    label_->SetCaption(std::string(LoadRStrG(49781).c_str()) + ":");
    label_->SetBounds(8, 12, 0, 0);
    label_->SetAutoSize(true);
    name_ = std::make_unique<TEdit>();
    name_->SetParent(this);
    name_->SetBounds(80, 8, 137, 21);
    // At most 63 characters; the edit starts with a default name from the string table, which the
    // user can overwrite.
    name_->SetMaxLength(63);
    name_->SetText(LoadRStrG(50105).c_str());
    // Each button only sets the form's modal result, mrOk or mrCancel, which is what ends the
    // modal run.
    auto button = [this](int left, int textId, TModalResult result) {
        auto b = std::make_unique<TButton>();
        b->SetParent(this);
        b->SetBounds(left, 40, 73, 25);
        b->SetCaption(LoadRStrG(textId).c_str());
        b->OnClick = [this, result](TWinControl*) { SetModalResult(result); };
        return b;
    };
    ok_ = button(32, 49860, mrOk);
    cancel_ = button(120, 49185, mrCancel);
}

TPSaveDialog::~TPSaveDialog()
{
    // The click handlers capture this, so they are cleared in the destructor body, before the
    // buttons are freed with the members.
    ok_->OnClick = nullptr;
    cancel_->OnClick = nullptr;
}
