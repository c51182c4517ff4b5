// The Photo CD resolution dialog.
#include "dialogs/format/TLoaderPCDDecOptsDlg.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "platform/vcl/ChoiceCtrls.h"

#include <algorithm>

namespace {

constexpr int kMsgOpenImage = 49306;
constexpr int kMsgResolution = 49242;
constexpr int kButtonTexts[5] = {49269, 49270, 49271, 49172, 49173};
constexpr int kBase = 3;

} // namespace

TLoaderPCDDecOptsDlg::TLoaderPCDDecOptsDlg(GParamSet& options)
    : FormatOptionsDlg(options, LoadRStrG(kMsgOpenImage), 183, 176, GPoint(16, 148), GPoint(96, 148))
{
    group_ = std::make_unique<TGroupBox>();
    group_->SetText(LoadRStrG(kMsgResolution).c_str());
    group_->SetBounds(4, 4, 177, 137);
    group_->SetParent(this);
    // Read once; when it is set, buttons 3 and 4 (the two largest sizes) are disabled further
    // down.
    const bool limited = ReadBool("LimitResolution", false);
    // The width starts at the designed 165 and can only grow, raised by any label's fitting width.
    int buttonWidth = 165;
    for (int i = 0; i < 5; ++i) {
        buttons_[i] = std::make_unique<TRadioButton>();
        buttons_[i]->SetText(LoadRStrG(kButtonTexts[i]).c_str());
        buttonWidth = std::max(buttonWidth, buttons_[i]->FittingWidth());
    }
    // The labels whole at the font we ship: the group and the dialog widen with the longest.
    const int extra = buttonWidth - 165;
    // Worked example: if the longest label fits in 190 pixels, extra is 25, the group becomes 202
    // wide and the dialog's client area 208 wide.
    group_->SetBounds(4, 4, 177 + extra, 137);
    for (int i = 0; i < 5; ++i) {
        buttons_[i]->SetBounds(8, 16 + 24 * i, buttonWidth, 17);
        buttons_[i]->SetParent(group_.get());
        buttons_[i]->SetEnabled(!(limited && i >= 3));
    }
    // When no label needed more room, the form keeps its designed size and place.
    if (extra > 0) {
        SetFormSize(GSize(183 + extra + GetNcWidth(false), 176 + GetNcHeight(false)));
        PlaceOnMainWindow();
    }
    int resolution = ReadInt("Resolution", kBase);
    // The range is tested first, so buttons_ is only indexed with 1..5. A stored 5 with
    // "LimitResolution" set falls back to kBase, which is 3.
    if (resolution < 1 || resolution > 5 || !buttons_[resolution - 1]->Enabled())
        resolution = kBase;
    buttons_[resolution - 1]->SetChecked(true);
}

TLoaderPCDDecOptsDlg::~TLoaderPCDDecOptsDlg() = default;

void TLoaderPCDDecOptsDlg::StoreOptions()
{
    // Index 4 is never tested: 5 is stored whenever none of the first four buttons is checked.
    int resolution = 5;
    for (int i = 0; i < 4; ++i)
        if (buttons_[i]->Checked()) {
            resolution = i + 1;
            break;
        }
    Options().setInt("Resolution", resolution);
}
