// The progress of a long picture operation on the main window's progress display.
#include "ui/ProgressDialog.h"

#include "model/pixels/EnvProgress.h"

#include <algorithm>

TProgressDialog::TProgressDialog(TForm* owner) : owner_(owner) {}

TProgressDialog::~TProgressDialog()
{
    if (shown_)
        envProgress(0, 1);
}

void TProgressDialog::setMax(int max)
{
    max_ = std::max(max, 0);
    position_ = std::min(position_, max_);
    display();
}

void TProgressDialog::setPosition(int position)
{
    position_ = std::clamp(position, 0, max_);
    display();
}

void TProgressDialog::show()
{
    shown_ = true;
    display();
}

void TProgressDialog::display()
{
    // A bar at its very end or start is hidden by the display; keep it visible while the work runs.
    if (shown_ && max_ > 0)
        envProgressPercent(std::clamp(int(int64_t(position_) * 100 / max_), 1, 99));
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
