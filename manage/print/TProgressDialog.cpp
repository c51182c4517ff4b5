#include "manage/print/TProgressDialog.h"

#include "platform/vcl/ComCtrls.h"

namespace {
constexpr int kClientWidth = 322;
constexpr int kClientHeight = 64;
} // namespace

TProgressDialog::TProgressDialog(TForm* owner) : DialogSkinForm(owner, true)
{
    // The work cannot be stopped, so the caption offers no close button.
    showCloseButton = false;
    ApplySkin(GetFormSkin());
    SetFormSize(GSize(kClientWidth + GetNcWidth(false), kClientHeight + GetNcHeight(false)));
    PlaceOnMainWindow();

    bar_ = new TProgressBar;
    bar_->SetBounds(16, 19, 281, 22);
    bar_->Min = 0;
    bar_->Max = 100;
    bar_->Smooth = true;
    bar_->SetParent(this);
    bar_->SetPosition(0);
}

TProgressDialog::~TProgressDialog()
{
    delete bar_;
}

void TProgressDialog::SetMaximum(int maximum)
{
    maximum_ = maximum;
    // A bar whose range is empty would show the busy animation instead of an empty bar.
    bar_->Max = maximum > 0 ? maximum : 1;
    SetPosition(position_);
}

void TProgressDialog::SetPosition(int position)
{
    position_ = position;
    bar_->SetPosition(maximum_ > 0 ? position : 0);
}
