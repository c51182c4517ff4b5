// Controls the stylize panels make in code.
#include "effects/stylize/StylizeControls.h"

#include "effects/framework/InternEffect.h"
#include "effects/framework/InternEffectPanel.h"
#include "libs/GUI/NumberEdit.h"
#include "ui/controls/DirectionControl.h"

namespace stylize {

// The edit has a fixed height of 21. The caller owns the returned control and must keep it alive
// while its parent shows it.
std::unique_ptr<TIntEdit> numberEdit(TWinControl* parent, int left, int top, int width, int min, int max, int tab)
{
    auto edit = std::make_unique<TIntEdit>();
    edit->SetParent(parent);
    edit->SetBounds(left, top, width, 21);
    edit->SetMax(max);
    edit->SetMin(min);
    edit->SetTabOrder(tab);
    return edit;
}

// wraps_ is set only for an editMax below 360; the panels pass 359 to get wrapping.
DirectionPair::DirectionPair(InternEffectPanel* panel, TWinControl* parent, IntParam& direction, int pickerLeft,
                             int pickerTop, int editLeft, int editTop, int editMax, int editTab)
    : panel_(panel), direction_(direction), wraps_(editMax < 360)
{
    picker_ = std::make_unique<TDirectionControl>();
    picker_->SetParent(parent);
    picker_->SetBounds(pickerLeft, pickerTop, 39, 39);
    edit_ = numberEdit(parent, editLeft, editTop, 29, 0, editMax, editTab);
    // The picker reports in hundredths of a degree, which are stored unchanged. updating_ keeps
    // the edit's own OnChange from writing back while its position is set.
    picker_->OnChange = [this](TWinControl*) {
        if (updating_)
            return;
        direction_ = picker_->Direction();
        updating_ = true;
        edit_->SetPosition(shown());
        updating_ = false;
        panel_->ParamsChanged();
    };
    edit_->OnChange = [this](TWinControl*) {
        if (updating_ || !edit_->Modified())
            return;
        // Whole degrees become hundredths, so 45 in the edit stores 4500.
        direction_ = edit_->Position() * 100;
        updating_ = true;
        picker_->SetDirection(direction_);
        updating_ = false;
        panel_->ParamsChanged();
    };
}

// The handlers capture this, so they are cleared to stop either control from calling into a
// destroyed pair.
DirectionPair::~DirectionPair()
{
    picker_->OnChange = nullptr;
    edit_->OnChange = nullptr;
}

int DirectionPair::shown() const
{
    // For example 37050 gives 370, shown as 10 when wrapping and as 370 otherwise. -9000 gives
    // -90, which wraps to 270.
    const int degrees = int(direction_) / 100;
    return wraps_ ? ((degrees % 360) + 360) % 360 : degrees;
}

// The guard keeps both OnChange handlers out, so refreshing from the parameter never calls
// ParamsChanged.
void DirectionPair::update()
{
    updating_ = true;
    picker_->SetDirection(direction_);
    edit_->SetPosition(shown());
    updating_ = false;
}

} // namespace stylize
