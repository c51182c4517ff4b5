// The Photo CD resolution to decode, asked before loading: five sizes from Base/16 to 16 Base;
// the two largest are not offered when the file lacks them.
#pragma once
#include "dialogs/format/FormatOptionsDlg.h"

#include <memory>

class TGroupBox;
class TRadioButton;

class TLoaderPCDDecOptsDlg : public FormatOptionsDlg {
public:
    // Checks the button of "Resolution" (1..5); with "LimitResolution" the last two are
    // disabled. A resolution that cannot be chosen (outside 1..5, or one the file lacks)
    // checks "Base" instead.
    explicit TLoaderPCDDecOptsDlg(GParamSet& options);
    ~TLoaderPCDDecOptsDlg() override;

    // Button 0 is Base/16, 4 is 16 Base.
    TRadioButton* ResolutionButton(int index) const { return buttons_[index].get(); }

protected:
    // 1 to 4 for the first checked of the first four buttons, otherwise 5, as "Resolution".
    void StoreOptions() override;

private:
    std::unique_ptr<TGroupBox> group_;
    std::unique_ptr<TRadioButton> buttons_[5];
};
