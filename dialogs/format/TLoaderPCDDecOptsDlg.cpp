// The Photo CD resolution dialog.
#include "dialogs/format/TLoaderPCDDecOptsDlg.h"

#include "libs/GCL/GParamSet.h"
#include "libs/GCL/GStringTable.h"
#include "platform/vcl/ChoiceCtrls.h"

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
    const bool limited = ReadBool("LimitResolution", false);
    for (int i = 0; i < 5; ++i) {
        buttons_[i] = std::make_unique<TRadioButton>();
        buttons_[i]->SetText(LoadRStrG(kButtonTexts[i]).c_str());
        buttons_[i]->SetBounds(8, 16 + 24 * i, 165, 17);
        buttons_[i]->SetParent(group_.get());
        buttons_[i]->SetEnabled(!(limited && i >= 3));
    }
    int resolution = ReadInt("Resolution", kBase);
    if (resolution < 1 || resolution > 5 || !buttons_[resolution - 1]->Enabled())
        resolution = kBase;
    buttons_[resolution - 1]->SetChecked(true);
}

TLoaderPCDDecOptsDlg::~TLoaderPCDDecOptsDlg() = default;

void TLoaderPCDDecOptsDlg::StoreOptions()
{
    int resolution = 5;
    for (int i = 0; i < 4; ++i)
        if (buttons_[i]->Checked()) {
            resolution = i + 1;
            break;
        }
    Options().setInt("Resolution", resolution);
}
