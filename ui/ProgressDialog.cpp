#include "ui/ProgressDialog.h"

#include "model/pixels/EnvProgress.h"
#include "platform/vcl/ComCtrls.h"

#include <algorithm>
#include <cstdint>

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
    if (mirrored_)
        envProgress(0, 1);
    delete bar_;
}

void TProgressDialog::SetMaximum(int maximum)
{
    maximum_ = std::max(maximum, 0);
    // A bar whose range is empty would show the busy animation instead of an empty bar.
    bar_->Max = std::max(maximum_, 1);
    SetPosition(position_);
}

void TProgressDialog::SetPosition(int position)
{
    position_ = std::clamp(position, 0, maximum_);
    bar_->SetPosition(position_);
    mirror();
}

void TProgressDialog::show()
{
    Show();
    mirror();
}

void TProgressDialog::mirror()
{
    // A display at its very end or start is hidden; keep it visible while the work runs.
    if (Visible() && maximum_ > 0) {
        envProgressPercent(std::clamp(int(std::int64_t(position_) * 100 / maximum_), 1, 99));
        mirrored_ = true;
    }
}

void installProgressDialogHook(TForm* owner)
{
    if (!owner) {
        PM::pictureServices().makeProgress = nullptr;
        return;
    }
    PM::pictureServices().makeProgress = [owner]() -> std::unique_ptr<PM::OperationProgress> {
        return std::make_unique<TProgressDialog>(owner);
    };
}
